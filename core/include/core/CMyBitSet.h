#pragma once

// CMyBitSet: a resizable set of bits, which doubles as an id pool.
//
// As an id pool a set bit is a free id: TakeLowestSetBit hands out (and clears) the lowest set
// bit, SetBit gives an id back. Three counters keep that cheap: set bits before the scan cursor,
// the cursor byte and the number of set bits. Allocation failures throw std::bad_alloc.

#include <cstdint>

class CMyBitSet
{
  public:
    CMyBitSet() noexcept = default;
    CMyBitSet(const CMyBitSet& other);
    CMyBitSet(CMyBitSet&& other) noexcept;
    CMyBitSet& operator=(const CMyBitSet& other);
    CMyBitSet& operator=(CMyBitSet&& other) noexcept;
    ~CMyBitSet();

    void Swap(CMyBitSet& other) noexcept;

    // Replaces the set by n clear bits ((n + 7) / 8 bytes; n = 0 allocates nothing).
    void Alloc(std::uint32_t n);
    // Changes the number of bits, keeping the bits below both counts; new bits are clear. When an
    // enlargement fails the set is left as it was and the exception passes on.
    void Resize(std::uint32_t n);
    // Frees the bits; the set is empty.
    void Free() noexcept;

    // Whether bit index is set (false beyond the bit count).
    bool TestBit(std::uint32_t index) const noexcept
    {
        return index < m_bitCount && (m_bits[index >> 3] & (1u << (index & 7))) != 0;
    }
    // Sets bit index (below the bit count); counts it when it was clear.
    void SetBit(std::uint32_t index) noexcept;
    // Clears bit index (below the bit count); uncounts it when it was set.
    void ClearBit(std::uint32_t index) noexcept;
    // Sets every bit below the bit count (all ids free); bits beyond it stay clear.
    void SetAll() noexcept;
    // Clears every bit.
    void ClearAll() noexcept;
    // Takes the lowest set bit: 1 and its index, or 0 when no bit is set.
    int TakeLowestSetBit(std::uint32_t& index) noexcept;

    std::uint32_t GetBitCount() const noexcept { return m_bitCount; }
    std::uint32_t GetCapacityBytes() const noexcept { return m_capacityBytes; }
    std::uint32_t GetUsedBytes() const noexcept { return m_usedBytes; }
    std::uint32_t GetSetCount() const noexcept { return m_setCount; }
    const std::uint8_t* GetBits() const noexcept { return m_bits; }

  private:
    void ClearBitsFrom(std::uint32_t bit) noexcept;
    void Recount() noexcept;

    std::uint8_t* m_bits = nullptr;
    std::uint32_t m_capacityBytes = 0;
    std::uint32_t m_usedBytes = 0;
    std::uint32_t m_bitCount = 0;
    std::uint32_t m_setBeforeCursor = 0;
    std::uint32_t m_cursorByte = 0;
    std::uint32_t m_setCount = 0;
};
