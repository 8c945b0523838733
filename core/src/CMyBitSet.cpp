/*
 * Keeps a resizable set of bits in a byte buffer, with running counts so that the lowest set bit
 * can be taken without scanning from the start each time. The cursor is a byte index, and
 * m_setBeforeCursor counts the set bits in the bytes below it; while that is zero, a search may
 * start at the cursor. Bits past m_bitCount in the used bytes stay clear, since the counting and
 * the search work on whole bytes.
 */
#include "core/CMyBitSet.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace
{

constexpr std::uint8_t kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

std::uint32_t BitsInByte(std::uint8_t byte) noexcept
{
    return kNibbleBits[byte & 0x0F] + kNibbleBits[byte >> 4];
}

// Rounds up to whole bytes, so 13 bits need 2. The limit keeps the addition of 7 from wrapping
// round to a tiny size.
std::uint32_t BytesFor(std::uint32_t bits)
{
    if (bits > UINT32_MAX - 7)
        throw std::bad_alloc();
    return (bits + 7) / 8;
}

std::uint8_t* AllocateZeroed(std::uint32_t bytes)
{
    auto* bits = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (bits == nullptr)
        throw std::bad_alloc();
    return bits;
}

} // namespace

CMyBitSet::CMyBitSet(const CMyBitSet& other)
    : m_bitCount(other.m_bitCount), m_setBeforeCursor(other.m_setBeforeCursor),
      m_cursorByte(other.m_cursorByte), m_setCount(other.m_setCount)
{
    if (other.m_usedBytes != 0)
    {
        // The copy is sized to the used bytes, so spare capacity of the source is not carried
        // over.
        m_bits = AllocateZeroed(other.m_usedBytes);
        std::memcpy(m_bits, other.m_bits, other.m_usedBytes);
        m_capacityBytes = m_usedBytes = other.m_usedBytes;
    }
    else
    {
        m_bitCount = m_setBeforeCursor = m_cursorByte = m_setCount = 0;
    }
}

CMyBitSet::CMyBitSet(CMyBitSet&& other) noexcept { Swap(other); }

CMyBitSet& CMyBitSet::operator=(const CMyBitSet& other)
{
    if (this != &other)
    {
        // The copy is made before anything here changes, so a failed allocation leaves this set
        // intact; the old buffer is freed with the temporary.
        CMyBitSet copy(other);
        Swap(copy);
    }
    return *this;
}

CMyBitSet& CMyBitSet::operator=(CMyBitSet&& other) noexcept
{
    if (this != &other)
    {
        Free();
        Swap(other);
    }
    return *this;
}

CMyBitSet::~CMyBitSet() { Free(); }

void CMyBitSet::Swap(CMyBitSet& other) noexcept
{
    std::swap(m_bits, other.m_bits);
    std::swap(m_capacityBytes, other.m_capacityBytes);
    std::swap(m_usedBytes, other.m_usedBytes);
    std::swap(m_bitCount, other.m_bitCount);
    std::swap(m_setBeforeCursor, other.m_setBeforeCursor);
    std::swap(m_cursorByte, other.m_cursorByte);
    std::swap(m_setCount, other.m_setCount);
}

void CMyBitSet::Free() noexcept
{
    std::free(m_bits);
    m_bits = nullptr;
    m_capacityBytes = m_usedBytes = m_bitCount = 0;
    m_setBeforeCursor = m_cursorByte = m_setCount = 0;
}

void CMyBitSet::Alloc(std::uint32_t n)
{
    // Computed before the old bits are freed, so a count that is too large throws with the set
    // unchanged. A failed allocation further down leaves it empty.
    const std::uint32_t bytes = BytesFor(n);
    Free();
    if (n == 0)
        return;
    m_bits = AllocateZeroed(bytes);
    m_capacityBytes = m_usedBytes = bytes;
    m_bitCount = n;
}

void CMyBitSet::Resize(std::uint32_t n)
{
    if (n == m_bitCount)
        return;
    if (m_bits == nullptr)
    {
        Alloc(n);
        return;
    }
    const std::uint32_t bytes = BytesFor(n);
    // Shrinking keeps the buffer and its capacity, so growing back within that capacity allocates
    // nothing.
    if (n < m_bitCount)
    {
        // Dropped bits are cleared so that a later enlargement shows them clear.
        ClearBitsFrom(n);
        m_usedBytes = bytes;
        m_bitCount = n;
        Recount();
        return;
    }
    if (bytes > m_capacityBytes)
    {
        // Allocated before anything changes: a failure leaves the set as it was.
        std::uint8_t* bits = AllocateZeroed(bytes);
        if (m_usedBytes != 0)
            std::memcpy(bits, m_bits, m_usedBytes);
        std::free(m_bits);
        m_bits = bits;
        m_capacityBytes = bytes;
    }
    else if (bytes > m_usedBytes)
    {
        std::memset(m_bits + m_usedBytes, 0, bytes - m_usedBytes);
    }
    m_usedBytes = bytes;
    m_bitCount = n;
}

void CMyBitSet::SetBit(std::uint32_t index) noexcept
{
    assert(index < m_bitCount);
    if (index >= m_bitCount)
        return;
    std::uint8_t& byte = m_bits[index >> 3];
    // Index 13 lands in byte 1 with mask 0x20, as bits are numbered from the lowest bit of each
    // byte.
    const auto mask = static_cast<std::uint8_t>(1u << (index & 7));
    if ((byte & mask) != 0)
        return;
    byte = static_cast<std::uint8_t>(byte | mask);
    ++m_setCount;
    // A bit set below the cursor byte makes the next TakeLowestSetBit start again from byte 0; one
    // at or above it is met by the forward scan anyway.
    if ((index >> 3) < m_cursorByte)
        ++m_setBeforeCursor;
}

void CMyBitSet::ClearBit(std::uint32_t index) noexcept
{
    assert(index < m_bitCount);
    if (index >= m_bitCount)
        return;
    std::uint8_t& byte = m_bits[index >> 3];
    const auto mask = static_cast<std::uint8_t>(1u << (index & 7));
    if ((byte & mask) == 0)
        return;
    byte = static_cast<std::uint8_t>(byte & ~mask);
    --m_setCount;
    if ((index >> 3) < m_cursorByte && m_setBeforeCursor > 0)
        --m_setBeforeCursor;
}

void CMyBitSet::SetAll() noexcept
{
    if (m_usedBytes == 0)
        return;
    std::memset(m_bits, 0xFF, m_usedBytes);
    // The fill also set the unused bits of the last byte. With 13 bits, the second byte goes from
    // 0xFF to 0x1F.
    ClearBitsFrom(m_bitCount);
    // Every bit below the count is set: the counts follow without reading the bytes again
    // (value maps set all 4096 ids free when they are made, one per route item).
    if (m_cursorByte > m_usedBytes)
        m_cursorByte = m_usedBytes;
    m_setCount = m_bitCount;
    // Cursor byte 1 of a 13-bit set has 8 set bits before it; cursor byte 2 would give 16 and is
    // capped at 13.
    m_setBeforeCursor = m_cursorByte * 8 < m_bitCount ? m_cursorByte * 8 : m_bitCount;
}

void CMyBitSet::ClearAll() noexcept
{
    if (m_usedBytes != 0)
        std::memset(m_bits, 0, m_usedBytes);
    m_setBeforeCursor = m_cursorByte = m_setCount = 0;
}

// Clears the lowest set bit and gives its index, returning 1; an empty set returns 0 and leaves
// index alone.
int CMyBitSet::TakeLowestSetBit(std::uint32_t& index) noexcept
{
    if (m_setCount == 0)
        return 0;
    if (m_setBeforeCursor > 0)
    {
        // Some lower byte holds a set bit again, so the scan restarts. The count before byte 0 is
        // zero by definition.
        m_cursorByte = 0;
        m_setBeforeCursor = 0;
    }
    while (m_cursorByte < m_usedBytes && BitsInByte(m_bits[m_cursorByte]) == 0)
        ++m_cursorByte;
    if (m_cursorByte >= m_usedBytes)
        return 0;
    // This byte is not zero, so the bit search below ends within it. The bit taken lies in the
    // cursor byte itself, which is why m_setBeforeCursor needs no change.
    const std::uint8_t byte = m_bits[m_cursorByte];
    std::uint32_t bit = 0;
    while ((byte & (1u << bit)) == 0)
        ++bit;
    index = m_cursorByte * 8 + bit;
    m_bits[m_cursorByte] = static_cast<std::uint8_t>(byte & ~(1u << bit));
    --m_setCount;
    return 1;
}

void CMyBitSet::ClearBitsFrom(std::uint32_t bit) noexcept
{
    const std::uint32_t limit = m_usedBytes * 8;
    if (bit >= limit)
        return;
    std::uint32_t byte = bit >> 3;
    if ((bit & 7) != 0)
    {
        // Keeps the bits below the cut in a partly dropped byte: for bit 13 the mask is 0x1F, and
        // whole bytes are cleared from the next one.
        m_bits[byte] = static_cast<std::uint8_t>(m_bits[byte] & ((1u << (bit & 7)) - 1));
        ++byte;
    }
    if (byte < m_usedBytes)
        std::memset(m_bits + byte, 0, m_usedBytes - byte);
}

void CMyBitSet::Recount() noexcept
{
    // After a shrink the cursor may lie past the end, so it is pulled back before the bytes below
    // it are counted.
    if (m_cursorByte > m_usedBytes)
        m_cursorByte = m_usedBytes;
    m_setCount = 0;
    m_setBeforeCursor = 0;
    for (std::uint32_t i = 0; i < m_usedBytes; ++i)
    {
        const std::uint32_t bits = BitsInByte(m_bits[i]);
        m_setCount += bits;
        if (i < m_cursorByte)
            m_setBeforeCursor += bits;
    }
}
