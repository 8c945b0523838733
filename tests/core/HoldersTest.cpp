// Owned and borrowed buffers, scratch areas and angle normalisation.

#include "core/AngleMath.h"
#include "core/COwnedBuffer.h"
#include "core/CScratchBuffer.h"
#include "core/CWideScratchBuffer.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

// Memory comes from malloc because the test of Detach gives its pointer back with std::free.
char* Allocate() { return static_cast<char*>(std::malloc(8)); }

TEST(COwnedBuffer, MoveTransfersOwnership)
{
    COwnedBuffer<char> source;
    char* p = Allocate();
    source.AttachOwned(p);
    COwnedBuffer<char> target;
    target = std::move(source);
    EXPECT_EQ(target.Get(), p);
    EXPECT_TRUE(target.IsOwned());
    EXPECT_FALSE(source.IsOwned()); // NOLINT(bugprone-use-after-move)
}

TEST(COwnedBuffer, MoveOfTheSamePointerMovesOnlyOwnership)
{
    char* p = Allocate();
    COwnedBuffer<char> owner;
    owner.AttachOwned(p);
    COwnedBuffer<char> borrower;
    borrower.SetBorrowed(p);
    // Both holders have the same address here, so equal pointers must not make the move skip the
    // transfer of ownership.
    borrower = std::move(owner);
    EXPECT_EQ(borrower.Get(), p);
    EXPECT_TRUE(borrower.IsOwned());
    EXPECT_FALSE(owner.IsOwned()); // NOLINT(bugprone-use-after-move)
    COwnedBuffer<char>& alias = borrower;
    // The reference names borrower itself, so this is a self-move, and ownership has to survive
    // it.
    borrower = std::move(alias);
    EXPECT_TRUE(borrower.IsOwned());
}

TEST(COwnedBuffer, DetachHandsOverAndBorrowedIsNeverFreed)
{
    // An array on the stack must not reach free, so FreeIfOwned has to leave it alone and keep the
    // pointer.
    char local[4] = {};
    COwnedBuffer<char> borrowed;
    borrowed.SetBorrowed(local);
    borrowed.FreeIfOwned();
    EXPECT_EQ(borrowed.Get(), local);

    COwnedBuffer<char> owned;
    owned.AttachOwned(Allocate());
    // After Detach the caller owns the memory, hence the explicit free below.
    char* p = owned.Detach();
    EXPECT_FALSE(owned.IsOwned());
    std::free(p);
}

TEST(CWideScratchBuffer, ShortTextsStayInline)
{
    struct Case
    {
        std::uint32_t units;
        bool onHeap;
    };
    // The switch to the heap lies between 7 and 8 units.
    const Case cases[] = {{0, false}, {7, false}, {8, true}, {300, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.units);
        CWideScratchBuffer buffer(c.units);
        EXPECT_EQ(buffer.IsOnHeap(), c.onHeap);
        // The bound is inclusive: the unit after the text is checked for zero too, so even a
        // length of 0 has one readable unit.
        for (std::uint32_t i = 0; i <= c.units; ++i)
            EXPECT_EQ(buffer.Data()[i], 0);
    }
}

TEST(CScratchBuffer, HoldsZeroedItems)
{
    CScratchBuffer<double> buffer(5);
    ASSERT_NE(buffer.Get(), nullptr);
    EXPECT_EQ(buffer.Get()[4], 0.0);
    // A count of zero gives a null pointer, so callers must not read from it.
    CScratchBuffer<double> none(0);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(NormalizeAngleFrom, BringsAnglesIntoTheRange)
{
    struct Case
    {
        std::int32_t angle;
        double lower;
        std::int32_t expected;
    };
    // The upper end is excluded: 180 from -180 becomes -180. A bound of 90.7 counts as 90, so 10
    // becomes 370. For the smallest 32-bit value, 2147483648 % 360 is 128, and 360 - 128 gives
    // 232.
    const Case cases[] = {
        {0, 0.0, 0},
        {359, 0.0, 359},
        {360, 0.0, 0},
        {-1, 0.0, 359},
        {-360, 0.0, 0},
        {-361, 0.0, 359},
        {725, 0.0, 5},
        {-725, 0.0, 355},
        {180, -180.0, 180 - 360},
        {179, -180.0, 179},
        {-180, -180.0, -180},
        {10, 90.7, 370},
        {450, 90.2, 90},
        {0, -0.5, 0},
        {359, -0.5, 359},
        {2147483647, 0.0, 2147483647 % 360},
        {-2147483647 - 1, 0.0, 232},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angle << " from " << c.lower);
        EXPECT_EQ(NormalizeAngleFrom(c.angle, c.lower), c.expected);
    }
}

// The bound is truncated once: the range stays 360 wide for a fractional bound.
TEST(NormalizeAngleFrom, FractionalBoundKeepsARangeOf360)
{
    for (std::int32_t angle = -720; angle <= 720; ++angle)
    {
        SCOPED_TRACE(angle);
        const std::int32_t result = NormalizeAngleFrom(angle, -0.5);
        EXPECT_GE(result, 0);
        EXPECT_LT(result, 360);
        // A whole number of turns leaves remainder 0 whatever the sign of the difference.
        EXPECT_EQ((result - angle) % 360, 0);
    }
}

} // namespace
