// The conversions over host rows: the public codes of the generator's string and maneuver types,
// the 32-bit integer read of a row value, and the host's point and envelope objects.

#include "agents/RowValues.h"

#include "com/NameTables.h"
#include "generator/DirStringTags.h"
#include "host/ComObject.h"
#include "platform/com/AutomationOwners.h"
#include "support/geodatabase/OneValueRow.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
using rovadel::test::NumericValue;
using rovadel::test::OneValueRow;
using namespace rovadel::host;

// Every generator string type with the public type it becomes.
TEST(MapStringType, EveryGeneratorTypeHasItsPublicType)
{
    // Each row ties a generator tag to a number and to that number's public name. Checking the
    // name as well catches a number that is wrong in the same way in the table and in the mapping.
    struct Case
    {
        std::uint32_t tag;
        std::int32_t type;
        const char16_t* name; // the public name of type
    } cases[] = {
        {kStringTagGeneral, 0, u"tovuDSTGeneral"},
        {kStringTagDepart, 1, u"tovuDSTDepart"},
        {kStringTagArrive, 2, u"tovuDSTArrive"},
        {kStringTagLength, 3, u"tovuDSTLength"},
        {kStringTagTime, 4, u"tovuDSTTime"},
        {kStringTagSummary, 5, u"tovuDSTSummary"},
        {kStringTagSchedule, 0, u"tovuDSTGeneral"},
        {kStringTagTimeWindow, 6, u"tovuDSTTimeWindow"},
        {kStringTagViolationTime, 7, u"tovuDSTViolationTime"},
        {kStringTagWaitTime, 8, u"tovuDSTWaitTime"},
        {kStringTagServiceTime, 9, u"tovuDSTServiceTime"},
        {kStringTagArrivalTime, 10, u"tovuDSTEstimatedArrivalTime"},
        {kStringTagCumulativeLength, 11, u"tovuDSTCumulativeLength"},
        {kStringTagStreetName, 12, u"tovuDSTStreetName"},
        {kStringTagAltNames, 13, u"tovuDSTAltName"},
        {kStringTagCrossStreet, 16, u"tovuDSTCrossStreet"},
        {kStringTagExit, 17, u"tovuDSTExit"},
        {kStringTagBranch, 14, u"tovuDSTBranch"},
        {kStringTagToward, 15, u"tovuDSTToward"},
        {kStringTagUnused, 0, u"tovuDSTGeneral"},
        {kStringTagLandmark, 0, u"tovuDSTGeneral"},
    };
    // The count and the comparison of i with the tag together require the tags to run from 0 to 20
    // without a gap. A tag inserted or moved must therefore change this table too.
    ASSERT_EQ(21u, std::size(cases));
    for (std::uint32_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(i, c.tag) << "one row per generator type, in order";
        // The start value -1 is no type in the table, so a call that succeeds without writing its
        // output fails the comparison.
        std::int32_t type = -1;
        EXPECT_EQ(S_OK, MapStringType(c.tag, &type));
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(std::u16string(c.name), rovadel::com::DirectionStringTypeName(type));
    }
    // 21 is the first code past the table. A code that is refused must leave the output alone,
    // which the preset 77 shows.
    for (const std::uint32_t code : {21u, 255u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(code);
        std::int32_t type = 77;
        EXPECT_EQ(E_UNEXPECTED, MapStringType(code, &type));
        EXPECT_EQ(77, type);
    }
}

// The generator's maneuver code is the public value plus one; codes it does not make are unknown.
TEST(MapManeuverType, EveryGeneratorCodeHasItsPublicName)
{
    // The position in the array is the generator code. Codes 0 and 1 both become Unknown, as code
    // 0 has no public value one below it.
    const char16_t* names[] = {
        u"tovuDMTUnknown",       u"tovuDMTUnknown",        u"tovuDMTStop",
        u"tovuDMTStraight",      u"tovuDMTBearLeft",       u"tovuDMTBearRight",
        u"tovuDMTTurnLeft",      u"tovuDMTTurnRight",      u"tovuDMTSharpLeft",
        u"tovuDMTSharpRight",    u"tovuDMTUTurn",          u"tovuDMTFerry",
        u"tovuDMTRoundabout",    u"tovuDMTHighwayMerge",   u"tovuDMTHighwayExit",
        u"tovuDMTHighwayChange", u"tovuDMTForkCenter",     u"tovuDMTForkLeft",
        u"tovuDMTForkRight",     u"tovuDMTDepart",         u"tovuDMTTripItem",
        u"tovuDMTEndOfFerry",    u"tovuDMTRampRight",      u"tovuDMTRampLeft",
        u"tovuDMTTurnLeftRight", u"tovuDMTTurnRightLeft",  u"tovuDMTTurnRightRight",
        u"tovuDMTTurnLeftLeft",  u"tovuDMTPedestrianRamp", u"tovuDMTElevator",
        u"tovuDMTEscalator",     u"tovuDMTStairs",         u"tovuDMTPassage",
    };
    ASSERT_EQ(33u, std::size(names));
    for (std::uint32_t code = 0; code < std::size(names); ++code)
    {
        SCOPED_TRACE(code);
        const std::int32_t type = MapManeuverType(code);
        // The name table is used in both directions, from name to value and from value to name, so
        // a value that two names shared would show up in one of the checks.
        EXPECT_EQ(rovadel::com::ManeuverTypeFromName(names[code]), type);
        EXPECT_EQ(std::u16string(names[code]), rovadel::com::ManeuverTypeName(type));
    }
    // The literal numbers fix the offset apart from the name table: code 1 gives 0 and code 2
    // gives 1.
    EXPECT_EQ(0, MapManeuverType(1));
    EXPECT_EQ(1, MapManeuverType(2));
    // 33 is the first code past the last name. Unlike MapStringType, which fails for a code it
    // does not know, this mapping has no error result and answers 0, Unknown.
    EXPECT_EQ(0, MapManeuverType(33));
    EXPECT_EQ(0, MapManeuverType(0xFFFFFFFFu));
}

TEST(ReadIntegerFieldValue, SignedValuesOfTheNumericTypes)
{
    // The number is held as a double for every type and NumericValue builds the variant from it.
    // VARIANT_TRUE is -1 in a variant, yet the read must give 1. Negative fractions are cut toward
    // zero, so -2.7 becomes -2 and not -3.
    struct Case
    {
        const char* name;
        VARTYPE vt;
        double number;
        HRESULT answer;
        std::int32_t value;
    } cases[] = {
        {"R8 truncated toward zero", VT_R8, -2.7, S_OK, -2},
        {"BOOL true", VT_BOOL, VARIANT_TRUE, S_OK, 1},
        {"BOOL false", VT_BOOL, VARIANT_FALSE, S_OK, 0},
        {"I2 negative", VT_I2, -3, S_OK, -3},
        {"R4 truncated", VT_R4, -2.75, S_OK, -2},
        {"DATE", VT_DATE, 45000.5, DIRECTIONS_E_BAD_VALUE_TYPE, 77},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto row = MakeObject<OneValueRow>(NumericValue(c.vt, c.number));
        // The value is set to 77 anew for each case. The DATE case expects 77 back, which means a
        // refused type leaves the output untouched.
        std::int32_t value = 77;
        EXPECT_EQ(c.answer, ReadIntegerFieldValue(row.Get(), 3, &value));
        EXPECT_EQ(c.value, value);
    }
    rovadel::com::VariantOwner text;
    // Text is refused even when it spells a number: "12" is not parsed.
    text.Get()->vt = VT_BSTR;
    text.Get()->bstrVal = SysAllocString(u"12");
    // This one variable goes through the three failing calls below, and the single check at the
    // end shows that none of them wrote to it.
    std::int32_t value = 77;
    EXPECT_EQ(DIRECTIONS_E_BAD_VALUE_TYPE,
              ReadIntegerFieldValue(MakeObject<OneValueRow>(*text).Get(), 0, &value));
    EXPECT_EQ(E_POINTER, ReadIntegerFieldValue(nullptr, 0, &value));
    // The row holds a readable integer but is made to answer E_UNEXPECTED, so the result shows
    // that the row's own failure is passed on unchanged.
    EXPECT_EQ(E_UNEXPECTED,
              ReadIntegerFieldValue(
                  MakeObject<OneValueRow>(NumericValue(VT_I4, 1), E_UNEXPECTED).Get(), 0, &value));
    EXPECT_EQ(77, value);
}

TEST(GeometryObjects, NewEmptyPointAndEnvelopeOrTheFailureThatStoppedThem)
{
    // Starting from a failure code proves that a successful creation writes S_OK to the slot.
    HRESULT hr = E_FAIL;
    ComPtr<IPoint> point = CreatePointObject(&hr);
    ASSERT_TRUE(point);
    EXPECT_EQ(S_OK, hr);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(S_OK, point->get_IsEmpty(&empty));
    EXPECT_EQ(VARIANT_TRUE, empty);
    ComPtr<IEnvelope> envelope = CreateEnvelopeObject(&hr);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(S_OK, envelope->get_IsEmpty(&empty));
    EXPECT_EQ(VARIANT_TRUE, empty);
    EXPECT_TRUE(CreatePointObject()) << "the failure slot is optional";

    {
        // The refusal holds for as long as this object lives, so the block ends it before the
        // envelope is tried. The creation then returns an empty pointer and leaves the reason in
        // hr.
        ScopedClassRefusal refusal(ids::CLSID_Point, IidOf<IPoint>());
        EXPECT_FALSE(CreatePointObject(&hr));
        EXPECT_EQ(E_NOINTERFACE, hr);
        // The same failure without a slot must not write through the missing pointer.
        EXPECT_FALSE(CreatePointObject());
    }
    ScopedClassRefusal refusal(ids::CLSID_Envelope, IidOf<IEnvelope>());
    EXPECT_FALSE(CreateEnvelopeObject(&hr));
    EXPECT_EQ(E_NOINTERFACE, hr);
}
} // namespace
