/*
 * Checks that a length is converted from one unit code to another, and that a code which is no
 * length makes the call return false.
 */
#include "platform/qm/Units.h"

#include <gtest/gtest.h>

namespace
{
TEST(ConvertUnits, ConvertsBetweenLengthUnits)
{
    struct Case
    {
        double value;
        std::int32_t from;
        std::int32_t to;
        double expected;
    } cases[] = {
        {1609.344, qm::kMeters, qm::kMiles, 1.0}, {5280.0, qm::kFeet, qm::kMiles, 1.0},
        {1.0, qm::kNauticalMiles, qm::kMeters, 1852.0}, {72.0, qm::kPoints, qm::kInches, 1.0},
        {2.5, qm::kKilometers, qm::kKilometers, 2.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        double result = 0.0;
        ASSERT_TRUE(qm::ConvertUnits(c.value, c.from, c.to, &result));
        // Compared with a tolerance, as conversion factors need not be exact in binary.
        EXPECT_NEAR(result, c.expected, 1e-9);
    }
}

TEST(ConvertUnits, RefusesCodesThatAreNoLengthAndLeavesTheResult)
{
    // A recognisable start value: still finding 7.0 after both refusals proves that nothing was
    // written.
    double result = 7.0;
    EXPECT_FALSE(qm::ConvertUnits(1.0, qm::kUnknownUnits, qm::kMiles, &result));
    EXPECT_FALSE(qm::ConvertUnits(1.0, qm::kMeters, 21 /* minutes */, &result));
    EXPECT_EQ(result, 7.0);
}
} // namespace
