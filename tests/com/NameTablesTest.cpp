// The enumeration name tables and the maneuver-type remap.

#include "com/NameTables.h"

#include <gtest/gtest.h>
#include <string>

using namespace rovadel::com;

namespace
{
// A null name becomes a visible text, since building a string from null is undefined. It also
// keeps null apart from the empty name, which the tables give for unknown values.
std::u16string Str(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"<null>");
}
} // namespace

// Looks up each row in both directions, which also shows that names and values are unique within a
// table: with a duplicate, the lookup could return only one of the two rows and the other would
// fail.
TEST(NameTables, EveryRowRoundTripsThroughItsName)
{
    struct Table
    {
        const char* name;
        const EnumNameRow* rows;
        // Leaves out the end row, so rows[rowCount] is that end row and still valid to read.
        std::size_t rowCount;
    };
    // The sizes are taken here, where the arrays still have their type; the rows pointer no longer
    // knows its length.
    const Table tables[] = {
        {"maneuver types", ManeuverTypeNameTable, std::size(ManeuverTypeNameTable) - 1},
        {"output types", OutputTypeNameTable, std::size(OutputTypeNameTable) - 1},
        {"units", UnitNameTable, std::size(UnitNameTable) - 1},
        {"string types", DirectionStringTypeNames, std::size(DirectionStringTypeNames) - 1},
    };
    for (const Table& table : tables)
    {
        SCOPED_TRACE(table.name);
        for (std::size_t i = 0; i < table.rowCount; ++i)
        {
            const EnumNameRow& row = table.rows[i];
            EXPECT_EQ(ValueFromName(table.rows, row.name), row.value);
            EXPECT_EQ(Str(NameFromValue(table.rows, row.value)), Str(row.name));
        }
        // The end row holds the same pair that unknown names and values give: kNameNotFound and
        // the empty name.
        EXPECT_EQ(table.rows[table.rowCount].value, kNameNotFound);
        EXPECT_EQ(Str(table.rows[table.rowCount].name), u"");
    }
    // Both sizes include the end row, so there are 5 output types and 18 units.
    EXPECT_EQ(std::size(OutputTypeNameTable), 6u);
    EXPECT_EQ(std::size(UnitNameTable), 19u);
    // The string types run 0 to 17 in value order.
    ASSERT_EQ(std::size(DirectionStringTypeNames), 19u);
    for (std::int32_t i = 0; i < 18; ++i)
        EXPECT_EQ(DirectionStringTypeNames[i].value, i);
}

TEST(NameTables, ManeuverRowsKeepTheirOrder)
{
    // 0 to 22 in value order, then 25, 24, 26, 23, then the pedestrian maneuvers.
    const std::int32_t order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                  16, 17, 18, 19, 20, 21, 22, 25, 24, 26, 23, 27, 28, 29, 30, 31};
    // The extra one is the end row. A mismatch stops the test, because the loop below indexes the
    // table by the length of the expected order. Position and value part ways from index 23, which
    // holds 25, so a row cannot be found by using its value as an index.
    ASSERT_EQ(std::size(ManeuverTypeNameTable), std::size(order) + 1);
    for (std::size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(ManeuverTypeNameTable[i].value, order[i]) << i;
}

// The near misses show that a name must match exactly: other case or one letter more finds
// nothing. Names that begin alike stay apart, as tovuRVUKilometers is 10 and
// tovuRVUKilometersPerHour is 31. Null and empty text are allowed and find nothing.
TEST(NameTables, LookUpsByName)
{
    struct Case
    {
        const char16_t* text;
        std::int32_t (*lookUp)(const char16_t*) noexcept;
        std::int32_t expected;
    };
    const Case cases[] = {
        {u"tovuDMTTurnLeftRight", &ManeuverTypeFromName, 23},
        {u"tovuDMTTurnRightRight", &ManeuverTypeFromName, 25},
        {u"tovudmtturnleftright", &ManeuverTypeFromName, kNameNotFound},
        {u"tovuDMTTurnLeftRightX", &ManeuverTypeFromName, kNameNotFound},
        {u"tovuDMTTurnLeft", &ManeuverTypeFromName, 5},
        {u"", &ManeuverTypeFromName, kNameNotFound},
        {nullptr, &ManeuverTypeFromName, kNameNotFound},
        {u"tovuDOTSummaryOnly", &OutputTypeFromName, 4},
        {u"tovuDMTStop", &OutputTypeFromName, kNameNotFound},
        {u"tovuRVUKilometers", &UnitFromName, 10},
        {u"tovuRVUKilometersPerHour", &UnitFromName, 31},
        {u"", &UnitFromName, kNameNotFound},
        {u"tovuDSTExit", &DirectionStringTypeFromName, 17},
        {u"Exit", &DirectionStringTypeFromName, kNameNotFound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.text ? "text" : "null") << " expecting " << c.expected);
        EXPECT_EQ(c.lookUp(c.text), c.expected);
    }
    // The value is the bit pattern of E_FAIL, negative as a signed number (-2147467259), so it
    // cannot be mistaken for a table value such as 0.
    EXPECT_EQ(kNameNotFound, static_cast<std::int32_t>(0x80004005u));
}

// The values tried are a gap inside the units (2) and numbers just outside a range, such as -1 and
// 32 around the maneuver types 0 to 31. The name is empty, not null, which Str would show.
TEST(NameTables, ValuesWithoutARowHaveTheEmptyName)
{
    EXPECT_EQ(Str(UnitName(2)), u"");
    // Feeding the empty name back gives kNameNotFound, even if it matches the end row, because
    // that row carries this value.
    EXPECT_EQ(UnitFromName(UnitName(2)), kNameNotFound);
    EXPECT_EQ(Str(ManeuverTypeName(32)), u"");
    EXPECT_EQ(Str(ManeuverTypeName(-1)), u"");
    EXPECT_EQ(Str(OutputTypeName(5)), u"");
    EXPECT_EQ(Str(UnitName(10)), u"tovuRVUKilometers");
    EXPECT_EQ(Str(DirectionStringTypeName(25)), u"");
    EXPECT_EQ(Str(DirectionStringTypeName(tovuDSTToward)), u"tovuDSTToward");
}

TEST(NameTables, PedestrianManeuversHaveNamesSoTheyRoundTrip)
{
    const std::pair<std::int32_t, const char16_t*> rows[] = {
        {27, u"tovuDMTPedestrianRamp"}, {28, u"tovuDMTElevator"}, {29, u"tovuDMTEscalator"},
        {30, u"tovuDMTStairs"},         {31, u"tovuDMTPassage"},
    };
    for (const auto& [value, name] : rows)
    {
        SCOPED_TRACE(value);
        EXPECT_EQ(Str(ManeuverTypeName(value)), Str(name));
        EXPECT_EQ(ManeuverTypeFromName(ManeuverTypeName(value)), value);
    }
}

// Types newer than the version asked for fall back to older ones in two steps. Below version 4, 21
// becomes 4 and 22 becomes 3; below version 5, 23 and 26 become 5, and 24 and 25 become 6. So type
// 21 stays 21 for version 4, while 23 still turns into 5.
TEST(NameTables, ManeuverTypeForVersion)
{
    struct Case
    {
        std::int32_t version;
        std::int32_t type;
        std::int32_t expected;
    };
    // Types 27 and 31 come back unchanged, 27 even for version 3, and a negative version counts as
    // an old one: (-1, 21) gives 4.
    const Case cases[] = {
        {3, 21, 4},  {3, 22, 3},  {4, 21, 21}, {4, 22, 22}, {3, 23, 5},  {4, 23, 5},
        {4, 26, 5},  {4, 24, 6},  {4, 25, 6},  {5, 26, 26}, {5, 23, 23}, {5, 21, 21},
        {3, 20, 20}, {0, 20, 20}, {0, 5, 5},   {3, 27, 27}, {6, 31, 31}, {-1, 21, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.version << ", " << c.type << ")");
        EXPECT_EQ(ManeuverTypeForVersion(c.version, c.type), c.expected);
    }
}
