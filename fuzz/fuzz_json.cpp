// The host's JSON reader: any text parsed; every value of the document read with every typed
// read, and every object given to the converter as a geometry and as a spatial reference.

#include "host/Json.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace
{
using rovadel::host::IJSONConverterGeometry;
using rovadel::host::IJSONReader;

void Walk(IJSONReader* reader, IJSONConverterGeometry* converter, int depth)
{
    std::int32_t kind = -1;
    if (depth > 600 || FAILED(reader->GetKind(-1, &kind)))
        return;
    rovadel::com::BstrOwner text;
    VARIANT_BOOL flag = VARIANT_FALSE;
    std::int32_t integer = 0;
    double real = 0;
    DATE date = 0;
    static_cast<void>(reader->GetString(-1, text.Put()));
    static_cast<void>(reader->GetBoolean(-1, &flag));
    static_cast<void>(reader->GetInteger(-1, &integer));
    static_cast<void>(reader->GetDouble(-1, &real));
    static_cast<void>(reader->GetDate(-1, &date));
    if (kind == rovadel::host::kJsonObject && converter != nullptr)
    {
        ComPtr<rovadel::host::IGeometry> geometry;
        static_cast<void>(converter->ReadGeometry(reader, nullptr, geometry.Put()));
        ComPtr<rovadel::host::ISpatialReference> reference;
        static_cast<void>(converter->ReadSpatialReference(reader, reference.Put()));
    }
    std::int32_t count = 0;
    reader->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        rovadel::com::BstrOwner name;
        static_cast<void>(reader->GetMemberName(i, name.Put()));
        ComPtr<IJSONReader> child;
        if (SUCCEEDED(reader->GetReader(i, child.Put())))
            Walk(child.Get(), converter, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text =
        rovadel::crt::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    ComPtr<IJSONReader> reader;
    ComPtr<IJSONConverterGeometry> converter;
    if (FAILED(QmCreateInstance(rovadel::host::ids::CLSID_JsonReader, nullptr, CLSCTX_ALL,
                                IidOf<IJSONReader>(), reader.PutVoid())))
        return 0;
    static_cast<void>(QmCreateInstance(rovadel::host::ids::CLSID_JsonConverter, nullptr,
                                       CLSCTX_ALL, IidOf<IJSONConverterGeometry>(),
                                       converter.PutVoid()));
    if (SUCCEEDED(reader->ReadFromText(rovadel::com::BstrOwner(text))))
        Walk(reader.Get(), converter.Get(), 0);
    return 0;
}
