#pragma once

// The program's allocator (RouteHeap.cpp).

namespace rovadel::tool
{
// From here on, the calling thread's small blocks are cut from slabs and, when freed, kept for its
// next allocations of the same size class instead of going back to malloc (a route process, which
// ends soon). Called on one thread of the process only.
void KeepSmallBlocksOnThisThread();
} // namespace rovadel::tool
