#pragma once

// Byte streams and persistence: ISequentialStream, IStream, IPersist and IPersistStream with their
// standard ids, and a growable memory stream.
//
// A stream reads and writes bytes at its position. Reading past the end is no failure of the
// stream itself: Read answers S_OK with fewer bytes than asked (what remains); callers that need
// the whole value (QmStreamRead) turn a short read into a failure.

#include "platform/com/IUnknown.h"

#include <cstdint>
#include <vector>

// 64-bit offsets and sizes as the stream interfaces pass them.
struct LARGE_INTEGER
{
    std::int64_t QuadPart;
};
struct ULARGE_INTEGER
{
    std::uint64_t QuadPart;
};

// Seek origins.
inline constexpr std::uint32_t STREAM_SEEK_SET = 0;
inline constexpr std::uint32_t STREAM_SEEK_CUR = 1;
inline constexpr std::uint32_t STREAM_SEEK_END = 2;

// Stream failures.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009u);
inline constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001Eu);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHResult(0x80030057u);

// What Stat tells of a stream (only its size is kept here).
struct STATSTG
{
    ULARGE_INTEGER cbSize;
};

struct ISequentialStream : IUnknown
{
    ROVADEL_INTERFACE(ISequentialStream, "0C733A30-2A1C-11CE-ADE5-00AA0044773D");

    // Reads up to size bytes at the position and moves past them; *read (may be null) tells how
    // many. Fewer than size at the end of the stream is S_OK.
    virtual HRESULT Read(void* data, ULONG size, ULONG* read) = 0;
    // Writes size bytes at the position (growing the stream) and moves past them.
    virtual HRESULT Write(const void* data, ULONG size, ULONG* written) = 0;
};

struct IStream : ISequentialStream
{
    ROVADEL_INTERFACE(IStream, "0000000C-0000-0000-C000-000000000046");

    // Moves the position by move from origin (STREAM_SEEK_SET, _CUR, _END); a position before
    // the start gives STG_E_INVALIDFUNCTION. *position (may be null) gets the new position.
    virtual HRESULT Seek(LARGE_INTEGER move, std::uint32_t origin, ULARGE_INTEGER* position) = 0;
    // Cuts or grows the stream (new bytes are zero); the position stays.
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    // Copies up to size bytes from the position into target.
    virtual HRESULT
    CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    // Nothing is buffered: S_OK.
    virtual HRESULT Commit(std::uint32_t flags) = 0;
    // Nothing is transacted: S_OK.
    virtual HRESULT Revert() = 0;
    // Fills the size of the stream.
    virtual HRESULT Stat(STATSTG* stat, std::uint32_t flags) = 0;
    // A new stream over a copy of the bytes, at the same position.
    virtual HRESULT Clone(IStream** copy) = 0;
};

struct IPersist : IUnknown
{
    ROVADEL_INTERFACE(IPersist, "0000010C-0000-0000-C000-000000000046");

    // The class id a saved object is recreated with.
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistStream : IPersist
{
    ROVADEL_INTERFACE(IPersistStream, "00000109-0000-0000-C000-000000000046");

    // S_OK when the object changed since it was last saved with clearDirty set, else S_FALSE.
    virtual HRESULT IsDirty() = 0;
    // Reads the object's own form from the stream's position.
    virtual HRESULT Load(IStream* stream) = 0;
    // Writes the object's own form at the stream's position; clearDirty (nonzero) marks it saved.
    virtual HRESULT Save(IStream* stream, std::int32_t clearDirty) = 0;
    // An upper bound of the bytes Save writes.
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};

namespace rovadel::com
{
// A new empty memory stream; it also carries a document version (platform/qm/Stream.h), the
// current one until set. E_POINTER for null out, E_OUTOFMEMORY.
HRESULT CreateMemoryStream(IStream** stream);
// A new memory stream holding a copy of the bytes, positioned at the start.
HRESULT CreateMemoryStreamOn(const std::uint8_t* data, std::size_t size, IStream** stream);
// Every byte of a stream from its start (the position is restored). Throws std::bad_alloc, or the
// stream's failure HRESULT.
std::vector<std::uint8_t> StreamBytes(IStream* stream);
} // namespace rovadel::com
