#pragma once

// Fault injection for out-of-memory paths: while a FailingAllocation lives, the n-th operator new
// of this thread from its start (0: the first) fails with std::bad_alloc (the nothrow forms answer
// null), and every later one succeeds again. The executable that links FailingAllocation.cpp has
// its global operator new and delete replaced by malloc-based ones that count; unarmed they do
// nothing else.

#include <cstddef>

namespace rovadel::test
{

class FailingAllocation
{
  public:
    explicit FailingAllocation(std::size_t failAt) noexcept;
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();

    // Whether the allocation to fail was reached.
    bool Failed() const noexcept;
};

} // namespace rovadel::test
