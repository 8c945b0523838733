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
        std::u16string description = rovadel::crt::Utf8ToUtf16(text);
        std::u16string source = u"Host geometry";
        ComPtr<ICreateErrorInfo> creator;
        if (FAILED(CreateErrorInfo(creator.Put())))
            return hr;
        creator->SetSource(source.data());
        creator->SetDescription(description.data());
        ComPtr<IErrorInfo> info = creator.As<IErrorInfo>();
        SetErrorInfo(0, info.Get());
    }
    catch (...)
    {
        // Error information is a courtesy; the code itself is what counts.
    }
    return hr;
}
} // namespace rovadel::host::detail
