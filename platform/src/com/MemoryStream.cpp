// The memory stream: a growable byte buffer with a position and a document version.

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Counted.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace
{
// Streams stay below 2 GiB: their sizes cross the interfaces as 32-bit counts in places.
constexpr std::uint64_t kMaxStreamSize = std::numeric_limits<std::int32_t>::max();

// Copies count bytes. The forms read and write most values a few bytes at a time; those are
// copied inline rather than through a call into the C library.
inline void CopyBytes(void* to, const void* from, std::size_t count) noexcept
{
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    if (count >= 8 && count <= 16)
    {
        // Two 8-byte copies that overlap when count is below 16.
        std::memcpy(out, in, 8);
        // With count 11 this copies bytes 3 to 10, after bytes 0 to 7 above.
        std::memcpy(out + count - 8, in + count - 8, 8);
    }
    else if (count >= 4 && count < 8)
    {
        std::memcpy(out, in, 4);
        std::memcpy(out + count - 4, in + count - 4, 4);
    }
    else if (count < 4)
    {
        // Count 0 ends up here too and touches neither pointer, so both may be null.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = in[i];
    }
    else
        std::memcpy(out, in, count);
}

// The stream's bytes: a buffer that grows by doubling and is not cleared before it is written
// (bytes a write or SetSize skips over are zeros, as in a vector). It grows with realloc, which
// moves a large buffer by remapping its pages rather than copying them.
class Bytes
{
  public:
    Bytes() = default;
    Bytes(const std::uint8_t* data, std::size_t size) { Assign(data, size); }
    // A copy gets a buffer of its own, sized for the bytes in use and not for the spare capacity
    // of the other.
    Bytes(const Bytes& other) { Assign(other.data(), other.size()); }
    Bytes& operator=(const Bytes&) = delete;

    const std::uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

    void Resize(std::size_t size)
    {
        Reserve(size);
        // Reserve leaves new room uncleared, and room given up by an earlier shrink still holds
        // old bytes, so the bytes gained are zeroed here.
        if (size > m_size)
            std::memset(m_data.get() + m_size, 0, size - m_size);
        m_size = size;
    }

    // Writes count bytes at position when they fit the buffer as it is, with no gap before them;
    // false (nothing written) when the buffer would have to grow or be filled first.
    bool WriteInPlace(std::size_t position, const void* bytes, std::size_t count) noexcept
    {
        // position is checked against m_size first. It is then no larger than m_capacity, and the
        // subtraction cannot wrap. With size 10 and capacity 64, 54 bytes at position 10 fit and
        // 55 do not.
        if (position > m_size || count > m_capacity - position)
            return false;
        CopyBytes(m_data.get() + position, bytes, count);
        if (position + count > m_size)
            m_size = position + count;
        return true;
    }

    // Writes count bytes at position, the stream growing to hold them.
    void WriteAt(std::size_t position, const void* bytes, std::size_t count)
    {
        const std::size_t end = position + count;
        // Comes first, as it may move the buffer; if it throws, the bytes and m_size are still
        // unchanged.
        Reserve(end);
        // A write beyond the end: with size 4 and position 10, bytes 4 to 9 become zeros.
        if (position > m_size)
            std::memset(m_data.get() + m_size, 0, position - m_size);
        if (count != 0)
            std::memcpy(m_data.get() + position, bytes, count);
        // Overwriting bytes inside the stream must not shorten it.
        if (end > m_size)
            m_size = end;
    }

  private:
    void Assign(const std::uint8_t* data, std::size_t size)
    {
        Reserve(size);
        if (size != 0)
            std::memcpy(m_data.get(), data, size);
        m_size = size;
    }

    // Throws std::bad_alloc (the buffer stays as it was).
    void Reserve(std::size_t size)
    {
        if (size <= m_capacity)
            return;
        // Doubling keeps many small appends cheap: needing 65 bytes with a capacity of 64 gives
        // 128. The next step caps the doubling at kMaxStreamSize, but not below the size asked
        // for.
        std::size_t capacity = std::max<std::size_t>({size, 2 * m_capacity, 64});
        capacity = std::min<std::size_t>(capacity, std::max<std::size_t>(size, kMaxStreamSize));
        void* grown = std::realloc(m_data.get(), capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        // realloc has already disposed of the old block, so m_data must let go of it without
        // freeing it; reset alone would free it a second time.
        static_cast<void>(m_data.release());
        m_data.reset(static_cast<std::uint8_t*>(grown));
        m_capacity = capacity;
    }

    // Memory from realloc has to go back through free, not delete.
    struct Free
    {
        void operator()(std::uint8_t* data) const noexcept { std::free(data); }
    };
    std::unique_ptr<std::uint8_t, Free> m_data;
    // At most m_capacity. The bytes between the two are not initialized and must be written before
    // m_size moves past them.
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// An IStream over Bytes that also carries a document version. Read, Write and CopyTo share one
// position, which Seek keeps between 0 and kMaxStreamSize but which may lie beyond the last byte.
// Work that can run out of memory goes through RunAtBoundary, as the interface methods report
// errors by HRESULT.
class MemoryStream final : public rovadel::com::Counted<IStream, IDocumentVersionStream>
{
  public:
    MemoryStream() = default;
    MemoryStream(const Bytes& bytes, std::uint64_t position, std::int32_t version)
        : m_bytes(bytes), m_position(position), m_version(version)
    {
    }
    MemoryStream(const std::uint8_t* data, std::size_t size)
        : m_bytes(data, size), m_position(0), m_version(tovuKovalaVersionCurrent)
    {
    }

  protected:
    void* FindInterface(REFIID iid) noexcept override
    {
        if (void* p = Counted::FindInterface(iid))
            return p;
        // ISequentialStream is not in the list given to Counted, so it is answered here, by way of
        // IStream.
        return Offer<ISequentialStream, IStream>(iid);
    }

  public:
    HRESULT Read(void* data, ULONG size, ULONG* read) override
    {
        if (read != nullptr)
            *read = 0;
        if (data == nullptr && size != 0)
            return STG_E_INVALIDPOINTER;
        const std::uint64_t end = m_bytes.size();
        // The position can exceed end after a Seek, or after a SetSize that shrank the stream.
        // Nothing is available then, and the plain difference would wrap to a huge count.
        const std::uint64_t available = m_position < end ? end - m_position : 0;
        const auto count = static_cast<ULONG>(std::min<std::uint64_t>(size, available));
        CopyBytes(data, m_bytes.data() + m_position, count);
        m_position += count;
        if (read != nullptr)
            *read = count;
        // A short read is a success, even one of 0 bytes at the end; the caller learns of it
        // through read.
        return S_OK;
    }

    HRESULT Write(const void* data, ULONG size, ULONG* written) override
    {
        if (written != nullptr)
            *written = 0;
        if (data == nullptr && size != 0)
            return STG_E_INVALIDPOINTER;
        // The sum is taken in 64 bits, so a position near the limit plus a large size cannot wrap
        // past the check.
        if (m_position + size > kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        // Most writes are a few bytes at the end of a buffer with room left.
        if (m_bytes.WriteInPlace(static_cast<std::size_t>(m_position), data, size))
        {
            m_position += size;
            if (written != nullptr)
                *written = size;
            return S_OK;
        }
        return WriteGrowing(data, size, written);
    }

  private:
    // A write that grows the buffer, kept out of Write so that the common one stays short.
    [[gnu::noinline]] HRESULT WriteGrowing(const void* data, ULONG size, ULONG* written)
    {
        return rovadel::com::RunAtBoundary(
            [&]
            {
                m_bytes.WriteAt(static_cast<std::size_t>(m_position), data, size);
                // Reached only when WriteAt did not throw, so a failed write leaves the position
                // alone and written at 0.
                m_position += size;
                if (written != nullptr)
                    *written = size;
                return S_OK;
            });
    }

  public:
    HRESULT Seek(LARGE_INTEGER move, std::uint32_t origin, ULARGE_INTEGER* position) override
    {
        std::int64_t base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<std::int64_t>(m_position);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<std::int64_t>(m_bytes.size());
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        const std::int64_t limit = static_cast<std::int64_t>(kMaxStreamSize);
        // The limits are compared with move alone, since adding base to an extreme move could
        // overflow. With base 10, moves from -10 to limit - 10 pass. The target may lie beyond the
        // end of the bytes; the gap is filled when something is written there.
        if (move.QuadPart < -base || move.QuadPart > limit - base)
            return STG_E_INVALIDFUNCTION;
        m_position = static_cast<std::uint64_t>(base + move.QuadPart);
        if (position != nullptr)
            position->QuadPart = m_position;
        return S_OK;
    }

    // The position stays where it is, even when the new end lies before it.
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        return rovadel::com::RunAtBoundary(
            [&] { m_bytes.Resize(static_cast<std::size_t>(size.QuadPart)); });
    }

    HRESULT CopyTo(IStream* target,
                   ULARGE_INTEGER size,
                   ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override
    {
        if (target == nullptr)
            return STG_E_INVALIDPOINTER;
        const std::uint64_t end = m_bytes.size();
        const std::uint64_t available = m_position < end ? end - m_position : 0;
        // No larger than the stream, which is capped at kMaxStreamSize, so the narrowing to ULONG
        // below loses nothing.
        const std::uint64_t count = std::min<std::uint64_t>(size.QuadPart, available);
        ULONG done = 0;
        const HRESULT hr =
            target->Write(m_bytes.data() + m_position, static_cast<ULONG>(count), &done);
        m_position += count;
        if (read != nullptr)
            read->QuadPart = count;
        if (written != nullptr)
            written->QuadPart = done;
        return hr;
    }

    // Writes reach the buffer at once, so there is nothing left to commit; Revert likewise changes
    // nothing.
    HRESULT Commit(std::uint32_t) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }

    HRESULT Stat(STATSTG* stat, std::uint32_t) override
    {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        stat->cbSize.QuadPart = m_bytes.size();
        return S_OK;
    }

    HRESULT Clone(IStream** copy) override
    {
        if (copy == nullptr)
            return STG_E_INVALIDPOINTER;
        *copy = nullptr;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                // The clone takes its own copy of the bytes, position and version; later changes
                // to either stream do not show in the other.
                auto* clone = new MemoryStream(m_bytes, m_position, m_version);
                // This reference belongs to the caller, who has to release it.
                clone->AddRef();
                *copy = clone;
                return S_OK;
            });
    }

    HRESULT get_DocumentVersion(std::int32_t* version) override
    {
        if (version == nullptr)
            return E_POINTER;
        *version = m_version;
        return S_OK;
    }
    HRESULT put_DocumentVersion(std::int32_t version) override
    {
        // Versions from 0 to the current one are accepted; for others the stored version stands.
        if (version < 0 || version > tovuKovalaVersionCurrent)
            return E_INVALIDARG;
        m_version = version;
        return S_OK;
    }

  private:
    // Private, so outside code can neither delete a stream directly nor put one on the stack; its
    // life hangs on the reference count.
    ~MemoryStream() override = default;

    Bytes m_bytes;
    std::uint64_t m_position = 0;
    std::int32_t m_version = tovuKovalaVersionCurrent;
};
} // namespace

namespace rovadel::com
{
// Copies the bytes, so data need not outlive the call. The new stream stands at position 0 with
// the current document version.
HRESULT CreateMemoryStreamOn(const std::uint8_t* data, std::size_t size, IStream** stream)
{
    if (stream == nullptr)
        return E_POINTER;
    *stream = nullptr;
    // Null data is fine with size 0, which is how CreateMemoryStream asks for an empty stream.
    if (data == nullptr && size != 0)
        return E_POINTER;
    if (size > kMaxStreamSize)
        return E_OUTOFMEMORY;
    return RunAtBoundary(
        [&]
        {
            auto* created = new MemoryStream(data, size);
            created->AddRef();
            *stream = created;
            return S_OK;
        });
}

HRESULT CreateMemoryStream(IStream** stream) { return CreateMemoryStreamOn(nullptr, 0, stream); }

// Works through the interface alone, so any IStream that can seek will do: it notes the position,
// seeks to the end to learn the size, reads from the start and puts the position back. Failures
// are thrown as HRESULT values.
std::vector<std::uint8_t> StreamBytes(IStream* stream)
{
    if (stream == nullptr)
        throw E_POINTER;
    ULARGE_INTEGER position{};
    HRESULT hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
    if (FAILED(hr))
        throw hr;
    ULARGE_INTEGER end{};
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, &end);
    if (FAILED(hr))
        throw hr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end.QuadPart));
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (SUCCEEDED(hr) && !bytes.empty())
        hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    // Done before hr is examined, so that a failed read still leaves the caller's position in
    // place.
    const HRESULT restored = stream->Seek(
        LARGE_INTEGER{static_cast<std::int64_t>(position.QuadPart)}, STREAM_SEEK_SET, nullptr);
    // The error of the read takes precedence over one from restoring the position.
    if (FAILED(hr))
        throw hr;
    if (FAILED(restored))
        throw restored;
    // Read may deliver fewer bytes than were asked for; the unused zeros at the end are cut off.
    bytes.resize(read);
    return bytes;
}
} // namespace rovadel::com
