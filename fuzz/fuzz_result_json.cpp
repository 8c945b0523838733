// The object arrays' ReadArray: after the first byte, which chooses the array (directions, events,
// compact directions), any text parsed by the host's JSON reader and read into an array that
// already holds something; events are read as the JSON type of tests/support/com/JsonEvent.h. A
// read that fails must leave the array as it was.

#include "FuzzResultObjects.h"
#include "host/Json.h"
#include "host/SerializationIds.h"
#include "platform/win/Crt.h"
#include "support/com/JsonEvent.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace rovadel::fuzz;
    if (!ModuleAttached() || size == 0)
        return 0;
    static const rovadel::test::ScopedJsonEventType jsonEvents;
    // The three object arrays come first among the result classes.
    ComPtr<IUnknown> array = FilledResultObject(data[0] % 3);
    ComPtr<rovadel::host::IJSONArraySerialize> json;
    ComPtr<rovadel::host::IJSONReader> reader;
    if (!array || FAILED(array.As(json)) ||
        FAILED(QmCreateInstance(rovadel::host::ids::CLSID_JsonReader, nullptr, CLSCTX_ALL,
                                IidOf<rovadel::host::IJSONReader>(), reader.PutVoid())))
        return 0;
    const std::u16string text = rovadel::crt::Utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (FAILED(reader->ReadFromText(rovadel::com::BstrOwner(text))))
        return 0;
    const std::vector<std::uint8_t> before = SavedForm(array.Get());
    if (FAILED(json->ReadArray(reader.Get())))
        CheckUnchanged(array.Get(), before);
    return 0;
}
