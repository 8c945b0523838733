#pragma once

// The heap blocks of counted objects (CMyUnkWrap), kept per thread for reuse: a generation run
// makes and drops thousands of small objects (token results, browsers, shapes, items) in bursts
// longer than the general heap's short per-size lists, which then go the slow way each time.
// Blocks are kept by size in steps of 16 bytes up to 512, at most 4 MiB per thread; larger ones
// and any beyond that go straight to the heap, as do all of them in builds with the address
// sanitizer (so that it still sees every use after free). A block given back on another thread
// than it was taken on joins that thread's lists. A thread's lists are freed when it ends.

#include <cstddef>

namespace rovadel::core
{
// A block of at least size bytes, aligned as operator new aligns; throws std::bad_alloc.
void* TakeObjectBlock(std::size_t size);
// Gives back a block that TakeObjectBlock handed out for the same size.
void GiveObjectBlock(void* block, std::size_t size) noexcept;
} // namespace rovadel::core
