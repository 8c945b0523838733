#include "core/CodeIdentity.h"

#include <bit>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <string>

namespace
{

template <class Function> const void* CodeOf(Function* function)
{
    return std::bit_cast<const void*>(function);
}

int Here() { return 1; }

// Each object holding an address is named by its build id, once, in the order first named.
TEST(CodeIdentity, NamesEachHoldingObjectOnceByItsBuildId)
{
    const std::optional<std::string> program = CodeIdentityOf({CodeOf(&Here)});
    ASSERT_TRUE(program);
    ASSERT_GE(program->size(), 9u);
    EXPECT_EQ(program->back(), ';');
    EXPECT_EQ(program->find_first_not_of("0123456789abcdef"), program->size() - 1);
    EXPECT_EQ(CodeIdentityOf({CodeOf(&Here), CodeOf(&Here)}), program);

    const std::optional<std::string> withLibc = CodeIdentityOf({CodeOf(&Here), CodeOf(&std::abort)});
    ASSERT_TRUE(withLibc);
    EXPECT_TRUE(withLibc->starts_with(*program));
    EXPECT_GT(withLibc->size(), program->size());
    EXPECT_EQ(CodeIdentityOf({CodeOf(&std::abort), CodeOf(&Here)}),
              withLibc->substr(program->size()) + *program);
}

// An address that no loaded object holds (the stack, the heap) names no code.
TEST(CodeIdentity, AddressOutsideEveryObjectGivesNone)
{
    const int onStack = 0;
    const auto onHeap = std::make_unique<int>(0);
    EXPECT_FALSE(CodeIdentityOf({&onStack}));
    EXPECT_FALSE(CodeIdentityOf({CodeOf(&Here), onHeap.get()}));
    EXPECT_FALSE(CodeIdentityOf({}));
}

} // namespace
