#pragma once

// The heap blocks of counted objects (CMyUnkWrap) and of texts (CMyString), cut from larger slabs
// and kept per thread for reuse: a generation run makes and drops thousands of small objects
// (token results, browsers, shapes, items, texts), most of them for the first time, and the
// general heap's own lists and bookkeeping cost several times a pointer's pop. Blocks are kept
// by size in steps of 16 bytes up to 512, each size on its own list; larger ones go straight to
// the heap, as do all of them in builds with the address sanitizer (so that it still sees every
// use after free). A block given back on another thread than it was taken on joins that
// thread's lists; when a thread ends, its lists and the rest of its slab pass to the threads that
// run on. Slabs are never given back to the heap, so the process keeps the most its small
// objects ever held at once.

#include <cstddef>

namespace rovadel::core
{
// A block of at least size bytes, aligned as operator new aligns; throws std::bad_alloc.
void* TakeObjectBlock(std::size_t size);
// Gives back a block that TakeObjectBlock handed out for the same size.
void GiveObjectBlock(void* block, std::size_t size) noexcept;
} // namespace rovadel::core
