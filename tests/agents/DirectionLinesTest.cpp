// The route command's lines of a route's directions: which items get a numbered line.

#include "agents/DirectionLines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rovadel::directions
{
namespace
{
DirectionLineItem Item(const char* instruction, const char* length, bool departure = false,
                       bool arrival = false)
{
    DirectionLineItem item;
    item.instruction = instruction;
    item.length = length;
    item.departure = departure;
    item.arrival = arrival;
    return item;
}

TEST(DirectionLines, DepartureAtTheSamePlaceAsTheFirstManeuverKeepsItsLine)
{
    DirectionLineTexts texts;
    // The departure has no length, but a maneuver follows it rather than an arrival, so it keeps
    // its line. An empty length also leaves out the parentheses.
    texts.items = {Item("Head east", "", true), Item("Take the ramp", "300 m"),
                   Item("You have arrived", "", false, true)};
    EXPECT_EQ(FormatDirectionLines(texts, false),
              (std::vector<std::string>{"1. Head east", "2. Take the ramp (300 m)",
                                        "3. You have arrived"}));
}

TEST(DirectionLines, ItemsOfNoLengthBetweenTwoStopsAtOnePlaceAreLeftOut)
{
    DirectionLineTexts texts;
    texts.items = {Item("Head north", "", true), Item("Arrive at Stop 2", "", false, true),
                   Item("Depart heading north", "50 m", true),
                   Item("Turn left", ""), Item("You have arrived", "", false, true)};
    EXPECT_EQ(FormatDirectionLines(texts, false),
              (std::vector<std::string>{"1. Arrive at Stop 2", "2. Depart heading north (50 m)",
                                        "3. You have arrived"}));
}
} // namespace
} // namespace rovadel::directions
