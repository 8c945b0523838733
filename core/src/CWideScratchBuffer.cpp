/*
 * Allocates n + 1 zeroed char16_t units on the heap once n exceeds 7, throwing std::bad_alloc on
 * failure.
 */
#include "core/CWideScratchBuffer.h"

#include <cstdlib>
#include <new>

CWideScratchBuffer::CWideScratchBuffer(std::uint32_t n)
{
    if (n > 7)
    {
        m_heap = static_cast<char16_t*>(std::calloc(std::size_t{n} + 1, sizeof(char16_t)));
        if (m_heap == nullptr)
            throw std::bad_alloc();
        m_onHeap = true;
    }
}

CWideScratchBuffer::~CWideScratchBuffer() { std::free(m_heap); }
