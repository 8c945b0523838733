#include "geometry/GeometryErrors.h"

#include "host/GeometryIds.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/Crt.h"

namespace rovadel::host::detail
{
HRESULT ReportFailure(HRESULT hr, const char* what, const std::string& message)
{
    try
    {
        std::string text = what;
        if (!message.empty())
            text += ": " + message;
        com::SetThreadErrorInfo(nullptr, u"Host geometry", rovadel::crt::Utf8ToUtf16(text).c_str());
    }
    catch (...)
    {
        // Error information is a courtesy; the code itself is what counts.
    }
    return hr;
}
} // namespace rovadel::host::detail
