// Start of the Xerces-C platform when the library loads.

#include "core/XmlDom.h"
#include "platform/win/Crt.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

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
        rovadel::crt::fpreset();
    }
    return g_xercesStarted;
}

const bool g_xercesStartedAtLoad = InitializeXerces();

} // namespace

bool IsXercesInitialized() noexcept { return g_xercesStarted; }
