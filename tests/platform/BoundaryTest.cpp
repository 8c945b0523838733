#include "platform/com/Boundary.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, a request too large for the allocator answers null instead of ending the
// process, so that allocation failures can be tested.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
#endif

namespace
{
// An allocator over malloc that throws std::bad_alloc when malloc answers null.
template <class T> struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    template <class U> MallocAllocator(const MallocAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* p = std::malloc(n * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U> bool operator==(const MallocAllocator<U>&) const noexcept { return true; }
};

TEST(Boundary, TurnsExceptionsIntoHResults)
{
    using rovadel::com::RunAtBoundary;
    EXPECT_EQ(RunAtBoundary([] {}), S_OK);
    EXPECT_EQ(RunAtBoundary([] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(RunAtBoundary([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(RunAtBoundary([]() -> HRESULT { throw MakeHResult(0x80045029u); }),
              MakeHResult(0x80045029u));
    EXPECT_EQ(RunAtBoundary([]() -> HRESULT { throw 0x80045026u; }), MakeHResult(0x80045026u));
    EXPECT_EQ(RunAtBoundary([]() -> HRESULT { throw 0x80045027L; }), MakeHResult(0x80045027u));
    EXPECT_EQ(RunAtBoundary([]() -> HRESULT { throw std::runtime_error("Generic exception"); }),
              E_FAIL);
    EXPECT_EQ(RunAtBoundary([]() -> HRESULT { throw "text"; }), E_FAIL);
}

// A real allocation failure, not only a thrown bad_alloc: a request the allocator cannot meet.
// It goes through malloc, as the library's own containers do, so that it fails the same way in
// every build: AddressSanitizer's operator new aborts on such a request whatever its options,
// while its malloc answers null when this executable allows it (below).
TEST(Boundary, RealAllocationFailureBecomesOutOfMemory)
{
    EXPECT_EQ(rovadel::com::RunAtBoundary(
                  [] { std::vector<char, MallocAllocator<char>> huge(std::size_t{1} << 62); }),
              E_OUTOFMEMORY);
}

TEST(Boundary, FailureHandlerSeesTheCodeAndDecidesTheAnswer)
{
    HRESULT seen = S_OK;
    const HRESULT hr = rovadel::com::RunAtBoundary([]() -> HRESULT { throw E_INVALIDARG; },
                                                   [&](HRESULT code)
                                                   {
                                                       seen = code;
                                                       return code;
                                                   });
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(seen, E_INVALIDARG);
}
} // namespace
