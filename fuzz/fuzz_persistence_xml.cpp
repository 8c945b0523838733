// The host's XML reader: any text read as an object, of the type it records or of a host type
// chosen by the first byte (point, envelope, spatial reference, string array, integer array).

#include "host/XmlSerialization.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/XmlSerialize.h"
#include "platform/win/Crt.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr const char16_t* kTypes[] = {u"Point", u"Envelope", u"SpatialReference",
                                                 u"ArrayOfString", u"ArrayOfInt"};
    const std::size_t type = size == 0 ? 0 : data[0] % 5;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ComPtr<IUnknown> object;
    static_cast<void>(rovadel::host::ReadXmlDocument(rovadel::crt::Utf8ToUtf16(text), c_xml_ns_tovu,
                                                     kTypes[type], IidOf<IUnknown>(),
                                                     object.PutVoid()));
    return 0;
}
