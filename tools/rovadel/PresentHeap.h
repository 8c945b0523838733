#pragma once

// The heap's pages made present as it grows (rovadel route: RouteHeap.cpp). A route's heap grows
// at its top (brk; a MiB at a time, never back: KeepFreedMemoryForTheRoute) and every page it then
// touches first was a page fault of its own, three quarters of a route's faults. Each time the
// top has moved, the pages up to it are made present in one call instead (MADV_POPULATE_WRITE,
// Linux 5.14); a kernel without that call leaves them to fault as before.

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace rovadel::tool
{
class PresentHeap
{
  public:
    // From here on the heap's growth past its present top is followed.
    void Start() noexcept
    {
        m_top = PageDown(::sbrk(0));
        m_following = true;
    }

    // Makes present what the heap grew by since the last call. The top is read from the C
    // library's own record (sbrk(0) makes no system call), so that a call costs a few
    // instructions when the heap has not grown.
    void Follow() noexcept
    {
        if (!m_following)
            return;
        const std::uintptr_t top = PageDown(::sbrk(0));
        if (top > m_top &&
            ::madvise(reinterpret_cast<void*>(m_top), top - m_top, MADV_POPULATE_WRITE) != 0)
            m_following = false;
        m_top = top;
    }

    bool Following() const noexcept { return m_following; }

  private:
    static std::uintptr_t PageDown(const void* at) noexcept
    {
        return reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{4095};
    }

    std::uintptr_t m_top = 0;
    bool m_following = false;
};
} // namespace rovadel::tool
