#pragma once

// CWideScratchBuffer: a zeroed wide scratch area for n units plus a NUL, inline up to 7 units and
// on the heap beyond.

#include <cstdint>

class CWideScratchBuffer
{
  public:
    // Throws std::bad_alloc when the heap area cannot be had.
    explicit CWideScratchBuffer(std::uint32_t n);
    CWideScratchBuffer(const CWideScratchBuffer&) = delete;
    CWideScratchBuffer& operator=(const CWideScratchBuffer&) = delete;
    ~CWideScratchBuffer();

    char16_t* Data() noexcept { return m_onHeap ? m_heap : m_inline; }
    bool IsOnHeap() const noexcept { return m_onHeap; }

  private:
    bool m_onHeap = false;
    char16_t* m_heap = nullptr;
    char16_t m_inline[8] = {};
};
