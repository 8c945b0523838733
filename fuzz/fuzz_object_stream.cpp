// Objects read back from streams: any bytes given to LoadObject (the class id they name must be
// registered) and, after the first byte, to the Load of one host class chosen by that byte.

#include "host/SerializationIds.h"
#include "host/ValueArrays.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"

#include <cstdint>

namespace
{
const CLSID kClasses[] = {
    rovadel::host::ids::CLSID_StringArray,
    rovadel::host::ids::CLSID_IntegerArray,
    rovadel::com::ParseGuid("00A5CB41-52DA-11D0-A8F2-00608C85EDE5"), // point
    rovadel::com::ParseGuid("30707212-52D5-11D0-A8F2-00608C85EDE5"), // envelope
    rovadel::com::ParseGuid("33BDDD28-5F9A-4778-887D-BA08BEB1BAB5"), // spatial reference
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ComPtr<IStream> stream;
    if (FAILED(rovadel::com::CreateMemoryStreamOn(data, size, stream.Put())))
        return 0;
    ComPtr<IUnknown> object;
    static_cast<void>(LoadObject(object.PutVoid(), IidOf<IUnknown>(), stream.Get()));
    if (size == 0)
        return 0;
    ComPtr<IPersistStream> persist;
    if (FAILED(QmCreateInstance(kClasses[data[0] % 5], nullptr, CLSCTX_ALL,
                                IidOf<IPersistStream>(), persist.PutVoid())))
        return 0;
    ComPtr<IStream> rest;
    if (SUCCEEDED(rovadel::com::CreateMemoryStreamOn(data + 1, size - 1, rest.Put())))
        static_cast<void>(persist->Load(rest.Get()));
    return 0;
}
