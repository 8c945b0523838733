#include "platform/com/Boundary.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace
{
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
#if !defined(__SANITIZE_ADDRESS__)
    // A real allocation failure, not only a thrown bad_alloc. AddressSanitizer aborts on such a
    // request instead of throwing, so a sanitizer build leaves it out.
    EXPECT_EQ(RunAtBoundary([] { std::vector<char> huge(std::size_t{1} << 62); }), E_OUTOFMEMORY);
#endif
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
