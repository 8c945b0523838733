// The host core library's stream services.

#include "platform/qm/Stream.h"

#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/String.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "stream forms are little-endian and written as the values lie in memory");

namespace
{
// Objects read inside objects being read (an array of arrays of ...) nest at most this deep, so
// that a stream of a few bytes per level cannot exhaust the stack.
constexpr int kMaxObjectDepth = 256;
// Kept per thread, so loads running on different threads do not use up each other's depth.
thread_local int g_objectDepth = 0;

// One more object being read on this thread while it lives.
class ObjectDepth
{
  public:
    ObjectDepth() noexcept { ++g_objectDepth; }
    ~ObjectDepth() { --g_objectDepth; }
    ObjectDepth(const ObjectDepth&) = delete;
    ObjectDepth& operator=(const ObjectDepth&) = delete;
};

// A text is read in chunks of this many units, so that a length that claims more than the stream
// holds never allocates more than what was really there (plus one chunk).
constexpr std::uint32_t kChunkUnits = 32768;

// Reads one text form; null stays null. Throws the failure HRESULT.
std::u16string ReadTextForm(IStream* stream, bool& isNull)
{
    // The form is a signed 32-bit count of UTF-16 units followed by the units without a
    // terminator: -1 stands for null, 0 for an empty text.
    std::int32_t count = 0;
    HRESULT hr = QmStreamReadValue(stream, count);
    if (FAILED(hr))
        throw hr;
    isNull = count == -1;
    if (isNull)
        return {};
    if (count < -1)
        throw E_FAIL;
    // Refuses a count the rest of the stream cannot hold. A stream that cannot tell its size
    // passes this check, and then the chunked loop below is what bounds the allocation.
    hr = QmStreamCheckCount(stream, count, sizeof(char16_t));
    if (FAILED(hr))
        throw hr;
    std::u16string text;
    std::uint32_t left = static_cast<std::uint32_t>(count);
    while (left != 0)
    {
        // For example, 70000 units are read as 32768, 32768 and 4464; a short read throws before
        // the next chunk is allocated.
        const std::uint32_t chunk = left < kChunkUnits ? left : kChunkUnits;
        const std::size_t at = text.size();
        text.resize(at + chunk);
        hr = QmStreamRead(stream, text.data() + at, chunk * sizeof(char16_t));
        if (FAILED(hr))
            throw hr;
        left -= chunk;
    }
    return text;
}

// Counterpart of ReadTextForm. It throws the failure HRESULT, so the exported functions call it
// inside RunAtBoundary.
void WriteTextForm(IStream* stream, const char16_t* text, std::uint32_t length, bool isNull)
{
    // At most 1073741823 units, so that the byte size computed below, up to 2147483646, cannot
    // wrap.
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max() / 2))
        throw E_INVALIDARG;
    const std::int32_t count = isNull ? -1 : static_cast<std::int32_t>(length);
    const ULONG textBytes = length * static_cast<ULONG>(sizeof(char16_t));
    HRESULT hr = S_OK;
    // A short text goes with its count in one write.
    std::uint8_t bytes[256];
    // The 4 bytes of the count leave 252 for text, so up to 126 units take this way.
    if (sizeof count + textBytes <= sizeof bytes)
    {
        std::memcpy(bytes, &count, sizeof count);
        if (textBytes != 0)
            std::memcpy(bytes + sizeof count, text, textBytes);
        hr = QmStreamWrite(stream, bytes, static_cast<ULONG>(sizeof count + textBytes));
    }
    else
    {
        hr = QmStreamWriteValue(stream, count);
        if (SUCCEEDED(hr))
            hr = QmStreamWrite(stream, text, textBytes);
    }
    if (FAILED(hr))
        throw hr;
}

// Fields go out one by one at offsets 0, 4, 6 and 8. ReadGuid uses the same offsets, and the two
// must change together or stored class ids no longer match.
void WriteGuid(IStream* stream, const GUID& guid)
{
    std::uint8_t bytes[16];
    std::memcpy(bytes, &guid.Data1, 4);
    std::memcpy(bytes + 4, &guid.Data2, 2);
    std::memcpy(bytes + 6, &guid.Data3, 2);
    std::memcpy(bytes + 8, guid.Data4, 8);
    const HRESULT hr = QmStreamWrite(stream, bytes, sizeof bytes);
    if (FAILED(hr))
        throw hr;
}

GUID ReadGuid(IStream* stream)
{
    std::uint8_t bytes[16];
    const HRESULT hr = QmStreamRead(stream, bytes, sizeof bytes);
    if (FAILED(hr))
        throw hr;
    GUID guid{};
    std::memcpy(&guid.Data1, bytes, 4);
    std::memcpy(&guid.Data2, bytes + 4, 2);
    std::memcpy(&guid.Data3, bytes + 6, 2);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}
} // namespace

// The caller receives a stream only when every step succeeded; on a failure *stream stays null and
// the ComPtr releases what was created.
HRESULT QmCreateDocumentStream(std::int32_t version, IStream** stream)
{
    if (stream == nullptr)
        return E_POINTER;
    *stream = nullptr;
    if (version < 0 || version > tovuKovalaVersionCurrent)
        return E_INVALIDARG;
    ComPtr<IStream> created;
    HRESULT hr = rovadel::com::CreateMemoryStream(created.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IDocumentVersionStream> versioned;
    // The version lives behind a second interface of the same stream object, the one
    // QmStreamGetDocumentVersion asks for later.
    hr = created.As(versioned);
    if (SUCCEEDED(hr))
        hr = versioned->put_DocumentVersion(version);
    if (FAILED(hr))
        return hr;
    *stream = created.Detach();
    return S_OK;
}

// Never fails: a null stream, one without the version interface, and one whose version is out of
// range all count as the current version.
tovuKovalaVersion QmStreamGetDocumentVersion(IStream* stream)
{
    if (stream == nullptr)
        return tovuKovalaVersionCurrent;
    ComPtr<IDocumentVersionStream> versioned;
    if (FAILED(stream->QueryInterface(IidOf<IDocumentVersionStream>(), versioned.PutVoid())) ||
        !versioned)
        return tovuKovalaVersionCurrent;
    std::int32_t version = tovuKovalaVersionCurrent;
    if (FAILED(versioned->get_DocumentVersion(&version)) || version < 0 ||
        version > tovuKovalaVersionCurrent)
        return tovuKovalaVersionCurrent;
    return static_cast<tovuKovalaVersion>(version);
}

// Looks up a save version by document version. Versions past the end of the table use its last
// entry: with a count of 3, version 5 answers table[2]. Unusable arguments give -1.
std::int16_t
QmStreamGetSaveVersion(std::int32_t version, std::int32_t count, const std::int16_t* table)
{
    if (version < 0 || count <= 0 || table == nullptr)
        return -1;
    return table[version < count ? version : count - 1];
}

HRESULT QmStreamWrite(IStream* stream, const void* value, ULONG size, ULONG* written)
{
    // Set before the argument checks, so the caller finds a defined count on every path.
    if (written != nullptr)
        *written = 0;
    if (stream == nullptr || (value == nullptr && size != 0))
        return E_POINTER;
    ULONG done = 0;
    const HRESULT hr = stream->Write(value, size, &done);
    if (written != nullptr)
        *written = done;
    if (FAILED(hr))
        return hr;
    // A stream may report success after taking fewer bytes than asked. Turning that into a failure
    // lets callers look at the HRESULT alone.
    return done == size ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT QmStreamRead(IStream* stream, void* value, ULONG size, ULONG* read)
{
    if (read != nullptr)
        *read = 0;
    if (stream == nullptr || (value == nullptr && size != 0))
        return E_POINTER;
    ULONG done = 0;
    const HRESULT hr = stream->Read(value, size, &done);
    if (read != nullptr)
        *read = done;
    if (FAILED(hr))
        return hr;
    // Reaching the end early is a failure here too, even if the stream itself calls it success;
    // the bytes that did arrive stay in the buffer and are counted in read.
    return done == size ? S_OK : STG_E_READFAULT;
}

HRESULT QmStreamGetRemaining(IStream* stream, std::uint64_t* remaining)
{
    if (stream == nullptr || remaining == nullptr)
        return E_POINTER;
    *remaining = 0;
    STATSTG stat{};
    ULARGE_INTEGER position{};
    // Seeking by 0 from the current position reports it without moving. A position past the end
    // answers 0 below, where a plain unsigned subtraction would wrap to a huge number.
    if (FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position)) ||
        FAILED(stream->Stat(&stat, 0)))
        return E_NOTIMPL;
    *remaining =
        stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
    return S_OK;
}

// Tests whether count items of at least minBytes each can still follow: 10 items of 2 bytes need
// 20 bytes remaining. Meant to run before allocating for a count taken from the stream.
HRESULT QmStreamCheckCount(IStream* stream, std::int32_t count, std::uint32_t minBytes)
{
    if (stream == nullptr)
        return E_POINTER;
    if (count < 0)
        return E_FAIL;
    std::uint64_t remaining = 0;
    // Size unknown is not an error, so S_OK does not promise the data is there; the reads that
    // follow must still be checked.
    if (FAILED(QmStreamGetRemaining(stream, &remaining)))
        return S_OK;
    // Widened before multiplying, since the product of two 32-bit values can exceed 32 bits.
    return static_cast<std::uint64_t>(count) * minBytes <= remaining ? S_OK : E_FAIL;
}

// A null text writes the null form whatever length says. The length rules otherwise, so embedded
// nulls are written like other units.
HRESULT WriteStringLen(const OLECHAR* text, std::uint32_t length, IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&] { WriteTextForm(stream, text, text == nullptr ? 0 : length, text == nullptr); });
}

HRESULT WriteString(const OLECHAR* text, IStream* stream)
{
    std::uint32_t length = 0;
    if (text != nullptr)
        while (text[length] != u'\0')
            ++length;
    // A null text arrives here with length 0 and is still told apart from an empty one by its
    // pointer.
    return WriteStringLen(text, length, stream);
}

HRESULT ReadString(BSTR* text, IStream* stream)
{
    if (text == nullptr)
        return E_POINTER;
    // On entry *text must be null or a BSTR the caller owns: it is freed even if the read then
    // fails, and the caller owns the new one.
    SysFreeString(*text);
    *text = nullptr;
    if (stream == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            bool isNull = false;
            const std::u16string read = ReadTextForm(stream, isNull);
            // Allocated only once the whole text has been read; the null form leaves *text null.
            if (!isNull)
                *text = rovadel::com::NewBstr(read);
        });
}

// Null and empty both end up as an empty text. The assignment happens after a complete read, so a
// failed one leaves the old text in place.
HRESULT ReadStringText(std::u16string& text, IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            bool isNull = false;
            text = ReadTextForm(stream, isNull);
        });
}

// Writes the class id and then whatever the object saves of itself, the order in which LoadObject
// reads them. A null object is the null class id alone.
HRESULT SaveObject(IUnknown* object, IStream* stream, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            if (object == nullptr)
            {
                WriteGuid(stream, GUID_NULL);
                return S_OK;
            }
            ComPtr<IPersistStream> persist;
            HRESULT hr = object->QueryInterface(IidOf<IPersistStream>(), persist.PutVoid());
            if (FAILED(hr) || !persist)
                return FAILED(hr) ? hr : E_NOINTERFACE;
            CLSID clsid{};
            hr = persist->GetClassID(&clsid);
            if (FAILED(hr))
                return hr;
            // A null class id is the form of a null object: an object must name its class.
            if (clsid == GUID_NULL)
                return E_UNEXPECTED;
            // Written before Save, so if Save fails the id is already in the stream.
            WriteGuid(stream, clsid);
            return persist->Save(stream, clearDirty);
        });
}

namespace
{
// The object of class clsid (read from stream), created and then loaded from stream, or target
// when it is of that class, loaded from stream itself; answered as iid in *object.
HRESULT LoadClass(const CLSID& clsid,
                  IPersistStream* target,
                  void** object,
                  REFIID iid,
                  IStream* stream,
                  IUnknown* outer)
{
    // The null form: success, with *object left at the null that both callers stored there.
    if (clsid == GUID_NULL)
        return S_OK;
    // The outermost load finds a depth of 0, so 256 nested loads pass and the 257th fails.
    if (g_objectDepth >= kMaxObjectDepth)
        return E_FAIL;
    // Counts until this function returns, which covers loads that Load starts on this thread; the
    // destructor takes the level back on failures and exceptions too.
    const ObjectDepth depth;
    CLSID targetClass{};
    // When the classes differ, target is left untouched and a new object is created instead, so
    // the answered object need not be target.
    if (target != nullptr && SUCCEEDED(target->GetClassID(&targetClass)) && targetClass == clsid)
    {
        const HRESULT hr = target->Load(stream);
        if (FAILED(hr))
            return hr;
        return target->QueryInterface(iid, object);
    }
    // Only the classes of this process's class registry: a stream never names a library to
    // load. Without an outer object the new object is asked for IPersistStream at once (an
    // aggregated one must first be asked for IUnknown).
    ComPtr<IPersistStream> persist;
    HRESULT hr = S_OK;
    if (outer == nullptr)
    {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<IPersistStream>(),
                              persist.PutVoid());
        if (FAILED(hr))
            return hr;
        if (!persist)
            return E_UNEXPECTED;
        // The result is dropped on purpose: whether the object is usable is decided by Load below.
        static_cast<void>(OleRun(persist.Get()));
    }
    else
    {
        ComPtr<IUnknown> created;
        hr = CoCreateInstance(clsid, outer, CLSCTX_ALL, IidOf<IUnknown>(), created.PutVoid());
        if (FAILED(hr))
            return hr;
        if (!created)
            return E_UNEXPECTED;
        static_cast<void>(OleRun(created.Get()));
        hr = created.As(persist);
        if (FAILED(hr))
            return hr;
    }
    hr = persist->Load(stream);
    if (FAILED(hr))
        return hr;
    // The reference handed out is the one QueryInterface adds; persist gives up its own on return.
    return persist->QueryInterface(iid, object);
}
} // namespace

// ReadGuid may throw, so it is called inside the boundary, and it has to run first because the
// class id precedes the object's data.
HRESULT LoadObject(void** object, REFIID iid, IStream* stream, IUnknown* outer)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (stream == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&] { return LoadClass(ReadGuid(stream), nullptr, object, iid, stream, outer); });
}

// Like LoadObject without an outer object, but it refills target when the stream holds an object
// of the same class; a null target is allowed and always leads to a new object.
HRESULT LoadObjectInto(IPersistStream* target, void** object, REFIID iid, IStream* stream)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (stream == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&] { return LoadClass(ReadGuid(stream), target, object, iid, stream, nullptr); });
}

namespace qm
{
HRESULT String::Write(IStream* stream) const
{
    // data() is not null even for an empty string, so an empty String is written with count 0 and
    // never as the null form.
    return WriteStringLen(m_text.data(), static_cast<std::uint32_t>(m_text.size()), stream);
}

HRESULT String::Read(IStream* stream) { return ReadStringText(m_text, stream); }
} // namespace qm
