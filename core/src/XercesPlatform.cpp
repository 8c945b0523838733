// Start of the Xerces-C platform when the library loads.

#include "XercesPlatform.h"

#include "core/XmlDom.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cfenv>

namespace
{

// Constant-initialised, so a reader that runs before the start below sees false, not garbage.
bool g_xercesStarted = false;

// Starts the platform; the flag stays false when Xerces-C refuses. Never terminated: documents
// and parsers may outlive every static destructor order we could choose.
bool InitializeXerces() noexcept
{
    g_xercesStarted = false;
    try
    {
        xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale);
        g_xercesStarted = true;
    }
    catch (...)
    {
        detail::ResetFloatingPoint();
    }
    return g_xercesStarted;
}

const bool g_xercesStartedAtLoad = InitializeXerces();

} // namespace

bool IsXercesInitialized() noexcept
{
    return g_xercesStarted;
}

void detail::ResetFloatingPoint() noexcept
{
    // Xerces-C and host code may leave exception flags or a changed rounding mode behind.
    std::fesetenv(FE_DFL_ENV);
}
