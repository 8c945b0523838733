// The host's XML reader over the result types: any text read as an object, of the type it records
// or of the result type the first byte chooses (the arrays of directions, events and compact
// directions, the string types, the event, the direction item, a route's directions, the compact
// direction, a route's compact directions and their summary).

#include "FuzzResultObjects.h"
#include "host/XmlSerialization.h"
#include "platform/qm/XmlSerialize.h"
#include "platform/win/Crt.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr const char16_t* kTypes[] = {
        u"ArrayOfRVStreetDirection",
        u"ArrayOfRVStreetDirectionEvent",
        u"ArrayOfRVCompactStreetDirection",
        u"ArrayOfDirectionsStringType",
        u"RVStreetDirectionEvent",
        u"RVStreetDirection",
        u"RVStreetDirections",
        u"RVCompactStreetDirection",
        u"RVCompactStreetDirections",
        u"RVCompactStreetDirectionSummary",
    };
    if (!rovadel::fuzz::ModuleAttached())
        return 0;
    const std::size_t type = size == 0 ? 0 : data[0] % std::size(kTypes);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ComPtr<IUnknown> object;
    if (SUCCEEDED(rovadel::host::ReadXmlDocument(rovadel::crt::Utf8ToUtf16(text), c_xml_ns_tovu,
                                                 kTypes[type], IidOf<IUnknown>(),
                                                 object.PutVoid())) &&
        object)
    {
        // What was read can be written again.
        std::u16string xml;
        static_cast<void>(
            rovadel::host::WriteXmlDocument(object.Get(), u"Document", c_xml_ns_tovu, &xml));
        static_cast<void>(rovadel::fuzz::SavedForm(object.Get()));
    }
    return 0;
}
