// Result objects read back from streams: any bytes given to LoadObject (the module's classes and
// the host's registered) and, after the first byte, to the Load of the result class that byte
// chooses, counting from 'A' (the arrays of directions, events and compact directions, the string
// types, the event, the direction item, a route's directions, the compact direction, a route's
// compact directions, their summary and the container, which has no stream form), into an object
// that already holds something: a Load that fails must leave it as it was.

#include "FuzzResultObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace rovadel::fuzz;
    if (!ModuleAttached())
        return 0;
    ComPtr<IStream> stream;
    if (FAILED(rovadel::com::CreateMemoryStreamOn(data, size, stream.Put())))
        return 0;
    ComPtr<IUnknown> object;
    static_cast<void>(LoadObject(object.PutVoid(), IidOf<IUnknown>(), stream.Get()));
    if (size == 0)
        return 0;
    ComPtr<IUnknown> target =
        FilledResultObject(static_cast<std::uint8_t>(data[0] - 'A') % kResultClassCount);
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> rest;
    if (!target || FAILED(target.As(persist)) ||
        FAILED(rovadel::com::CreateMemoryStreamOn(data + 1, size - 1, rest.Put())))
        return 0;
    const std::vector<std::uint8_t> before = SavedForm(target.Get());
    if (FAILED(persist->Load(rest.Get())))
        CheckUnchanged(target.Get(), before);
    return 0;
}
