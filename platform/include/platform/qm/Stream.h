#pragma once

// The host core library's stream services: the document version a stream is written for, typed
// values in call order, texts, objects with their class identity, and save versions.
//
// Stream form (all little-endian, nothing between values):
// - QmStreamWrite / QmStreamRead: the value's bytes as given (int16 2, int32 4, double 8, bool 1).
// - WriteString / String::Write: int32 count of UTF-16 units (-1 for a null text), then the units
//   (2 bytes each). ReadString / String::Read check the count against what remains.
// - SaveObject: the object's class id (16 bytes: Data1, Data2, Data3 little-endian, Data4 as
//   is), GUID_NULL for a null object, then the object's own IPersistStream form.
//
// Everything read from a stream is outside input: a count or length is checked against what
// remains before anything is allocated by it, and a stream that ends early fails (STG_E_READFAULT)
// instead of answering a partial value.

#include "platform/com/Automation.h"
#include "platform/com/Stream.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>

// Document versions, oldest first. Versions 2, 3 and 4 are the 9.2, 9.3 and 10 XML namespaces;
// the current version is the newest.
enum tovuKovalaVersion : std::int32_t
{
    tovuKovalaVersion0 = 0,
    tovuKovalaVersion1 = 1,
    tovuKovalaVersion92 = 2,
    tovuKovalaVersion93 = 3,
    tovuKovalaVersion10 = 4,
    tovuKovalaVersion5 = 5,
    tovuKovalaVersion6 = 6,
    tovuKovalaVersion7 = 7,
    tovuKovalaVersion8 = 8,
    tovuKovalaVersion9 = 9,
    tovuKovalaVersionCurrent = tovuKovalaVersion9,
};

// The face of a stream that carries the document version being written or read (ours). The
// memory streams of rovadel::com::CreateMemoryStream answer it.
struct IDocumentVersionStream : IUnknown
{
    ROVADEL_INTERFACE(IDocumentVersionStream, "5E0C2B0A-6F43-4C1E-9C55-1D7A3B2F8E61");

    virtual HRESULT get_DocumentVersion(std::int32_t* version) = 0;
    // E_INVALIDARG outside 0 .. tovuKovalaVersionCurrent.
    virtual HRESULT put_DocumentVersion(std::int32_t version) = 0;
};

// A new memory stream for the given document version. E_INVALIDARG for a version outside 0 ..
// tovuKovalaVersionCurrent.
HRESULT QmCreateDocumentStream(std::int32_t version, IStream** stream);

// The document version the stream carries; tovuKovalaVersionCurrent for a stream that carries
// none (or null).
tovuKovalaVersion QmStreamGetDocumentVersion(IStream* stream);

// The entry of table at version; the last entry for a version past the end, -1 (nothing is
// written) for a negative version or an empty table.
std::int16_t
QmStreamGetSaveVersion(std::int32_t version, std::int32_t count, const std::int16_t* table);
inline std::int16_t QmStreamGetSaveVersion(std::int32_t version,
                                           std::initializer_list<std::int16_t> table)
{
    return QmStreamGetSaveVersion(version, static_cast<std::int32_t>(table.size()), table.begin());
}

// Writes size bytes of value. *written (may be null) gets the count. The stream's failure is
// answered unchanged; E_POINTER for a null stream or value.
HRESULT QmStreamWrite(IStream* stream, const void* value, ULONG size, ULONG* written = nullptr);
// Reads size bytes into value. A stream that ends before size bytes gives STG_E_READFAULT (value
// then holds what was there). *read (may be null) gets the count.
HRESULT QmStreamRead(IStream* stream, void* value, ULONG size, ULONG* read = nullptr);

// Typed forms of the two calls above for scalars (int16, int32, double, bool, ...).
template <class T> HRESULT QmStreamWriteValue(IStream* stream, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return QmStreamWrite(stream, &value, sizeof(T));
}
template <class T> HRESULT QmStreamReadValue(IStream* stream, T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return QmStreamRead(stream, &value, sizeof(T));
}

// A run of scalars in one call into the stream: the same bytes, in order, as one
// QmStreamWriteValue or QmStreamReadValue each. A read that fails leaves every value as it was.
template <class... T> HRESULT QmStreamWriteValues(IStream* stream, const T&... values)
{
    static_assert((std::is_trivially_copyable_v<T> && ...));
    unsigned char bytes[(sizeof(T) + ...)];
    unsigned char* at = bytes;
    ((std::memcpy(at, &values, sizeof(T)), at += sizeof(T)), ...);
    return QmStreamWrite(stream, bytes, sizeof bytes);
}
template <class... T> HRESULT QmStreamReadValues(IStream* stream, T&... values)
{
    static_assert((std::is_trivially_copyable_v<T> && ...));
    unsigned char bytes[(sizeof(T) + ...)];
    const HRESULT hr = QmStreamRead(stream, bytes, sizeof bytes);
    if (FAILED(hr))
        return hr;
    const unsigned char* at = bytes;
    ((std::memcpy(&values, at, sizeof(T)), at += sizeof(T)), ...);
    return hr;
}

// The bytes between the stream's position and its end; E_NOTIMPL when the stream cannot tell
// (no Seek).
HRESULT QmStreamGetRemaining(IStream* stream, std::uint64_t* remaining);
// Whether count elements of at least minBytes bytes each can still be read: S_OK; E_FAIL for a
// negative count or one beyond what remains; S_OK as well when the stream cannot tell (the reads
// themselves then fail at the end).
HRESULT QmStreamCheckCount(IStream* stream, std::int32_t count, std::uint32_t minBytes);

// Writes text (null is written as null, "" as empty).
HRESULT WriteString(const OLECHAR* text, IStream* stream);
// The same with an explicit length (for texts holding NULs).
HRESULT WriteStringLen(const OLECHAR* text, std::uint32_t length, IStream* stream);
// Reads a text written by WriteString into *text, freeing what *text held before (null for a
// null text). On failure *text is null.
HRESULT ReadString(BSTR* text, IStream* stream);
// Reads a text written by WriteString into text, replacing what it held (a null text reads as
// empty); on failure text is left as it was.
HRESULT ReadStringText(std::u16string& text, IStream* stream);

// Writes object's class id and its own form (IPersistStream::Save with clearDirty); a null object
// writes GUID_NULL alone. E_NOINTERFACE for an object without IPersistStream.
HRESULT SaveObject(IUnknown* object, IStream* stream, std::int32_t clearDirty);
// Reads what SaveObject wrote: creates the class through the process's class registry (a class
// id nobody registered gives CLASS_E_CLASSNOTAVAILABLE; nothing else is ever loaded), loads it
// and answers it as iid in *object (null for a null object, S_OK). outer aggregates the new
// object when given. Objects read inside objects nest at most 256 deep (E_FAIL beyond).
HRESULT LoadObject(void** object, REFIID iid, IStream* stream, IUnknown* outer = nullptr);
template <class I> HRESULT LoadObject(I** object, IStream* stream)
{
    return LoadObject(reinterpret_cast<void**>(object), IidOf<I>(), stream, nullptr);
}
// Reads what SaveObject wrote as LoadObject does, but into target (may be null) when the stream
// names target's class: target loads the form itself and is answered, and nothing is created.
// For an empty object its holder made to be filled; a form of another class, or a null object,
// is read as by LoadObject.
HRESULT LoadObjectInto(IPersistStream* target, void** object, REFIID iid, IStream* stream);
template <class I> HRESULT LoadObjectInto(IPersistStream* target, I** object, IStream* stream)
{
    return LoadObjectInto(target, reinterpret_cast<void**>(object), IidOf<I>(), stream);
}
