// The XY form of stored compressed geometry texts (MakeXYCompressedGeometry) over the input as
// UTF-16. Whatever a client can read must have an XY form that reads as the same x and y.

#include "FuzzText.h"
#include "com/CompressedGeometry.h"
#include "platform/com/Automation.h"
#include "support/com/CompressedGeometryReader.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = rovadel::fuzz::WideText(data, size);
    BSTR stored = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    if (stored == nullptr)
        return 0;
    BSTR xy = nullptr;
    const HRESULT hr = rovadel::com::MakeXYCompressedGeometry(stored, &xy);
    SysFreeString(stored);
    if (FAILED(hr) && xy != nullptr)
        std::abort();
    const std::u16string xyText =
        xy == nullptr ? std::u16string() : std::u16string(xy, SysStringLen(xy));
    SysFreeString(xy);
    if (hr == E_OUTOFMEMORY)
        return 0;
    if (xyText.size() > text.size())
        std::abort();

    const auto decoded = rovadel::test::DecodeCompressedGeometry(text);
    if (!decoded)
        return 0;
    if (FAILED(hr))
        std::abort();
    const auto plain = rovadel::test::DecodeCompressedGeometry(xyText);
    if (!plain || plain->hasHeader || plain->vertices.size() != decoded->vertices.size() ||
        (!decoded->vertices.empty() && plain->xyFactor != decoded->xyFactor))
        std::abort();
    for (std::size_t i = 0; i < plain->vertices.size(); ++i)
        if (plain->vertices[i].x != decoded->vertices[i].x ||
            plain->vertices[i].y != decoded->vertices[i].y)
            std::abort();
    return 0;
}
