// Start of the Xerces-C platform on first use.

#include "core/XmlDom.h"
#include "platform/win/Crt.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace
{

// Starts the platform; false when Xerces-C refuses. Never terminated: documents and parsers may
// outlive every static destructor order we could choose.
bool InitializeXerces() noexcept
{
    try
    {
        xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale);
        return true;
    }
    catch (...)
    {
        rovadel::crt::fpreset();
    }
    return false;
}

} // namespace

// Started by the first caller (every parse asks before it makes a parser), once for the process
// and safely from any thread, so that a program that reads no XML never pays for the start (its
// character tables alone take about 15 M instructions).
bool IsXercesInitialized() noexcept
{
    static const bool started = InitializeXerces();
    return started;
}
