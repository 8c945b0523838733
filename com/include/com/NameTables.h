#pragma once

// The public enumerations that cross the boundary as numbers in streams and as names in XML
// (maneuver types, directions output types, units, direction string types), their name tables, the
// look-ups both ways, and the remap that writes newer maneuver types as older ones for older
// document versions.

#include "platform/com/HResult.h"

#include <cstdint>

enum tovuDirectionsManeuverType : std::int32_t
{
    tovuDMTUnknown = 0,
    tovuDMTStop = 1,
    tovuDMTStraight = 2,
    tovuDMTBearLeft = 3,
    tovuDMTBearRight = 4,
    tovuDMTTurnLeft = 5,
    tovuDMTTurnRight = 6,
    tovuDMTSharpLeft = 7,
    tovuDMTSharpRight = 8,
    tovuDMTUTurn = 9,
    tovuDMTFerry = 10,
    tovuDMTRoundabout = 11,
    tovuDMTHighwayMerge = 12,
    tovuDMTHighwayExit = 13,
    tovuDMTHighwayChange = 14,
    tovuDMTForkCenter = 15,
    tovuDMTForkLeft = 16,
    tovuDMTForkRight = 17,
    tovuDMTDepart = 18,
    tovuDMTTripItem = 19,
    tovuDMTEndOfFerry = 20,
    tovuDMTRampRight = 21,
    tovuDMTRampLeft = 22,
    tovuDMTTurnLeftRight = 23,
    tovuDMTTurnRightLeft = 24,
    tovuDMTTurnRightRight = 25,
    tovuDMTTurnLeftLeft = 26,
    tovuDMTPedestrianRamp = 27,
    tovuDMTElevator = 28,
    tovuDMTEscalator = 29,
    tovuDMTStairs = 30,
    tovuDMTPassage = 31,
};

enum tovuDirectionsOutputType : std::int32_t
{
    tovuDOTStandard = 0,
    tovuDOTComplete = 1,
    tovuDOTCompleteNoEvents = 2,
    tovuDOTInstructionsOnly = 3,
    tovuDOTSummaryOnly = 4,
};

enum tovuRVUnits : std::int32_t
{
    tovuRVUUnknown = 0,
    tovuRVUInches = 1,
    tovuRVUFeet = 3,
    tovuRVUYards = 4,
    tovuRVUMiles = 5,
    tovuRVUNauticalMiles = 6,
    tovuRVUMillimeters = 7,
    tovuRVUCentimeters = 8,
    tovuRVUMeters = 9,
    tovuRVUKilometers = 10,
    tovuRVUDecimalDegrees = 11,
    tovuRVUDecimeters = 12,
    tovuRVUSeconds = 20,
    tovuRVUMinutes = 21,
    tovuRVUHours = 22,
    tovuRVUDays = 23,
    tovuRVUMilesPerHour = 30,
    tovuRVUKilometersPerHour = 31,
};

// The type of one text of a direction item, a compact direction or an event.
enum tovuDirectionsStringType : std::int32_t
{
    tovuDSTGeneral = 0,
    tovuDSTDepart = 1,
    tovuDSTArrive = 2,
    tovuDSTLength = 3,
    tovuDSTTime = 4,
    tovuDSTSummary = 5,
    tovuDSTTimeWindow = 6,
    tovuDSTViolationTime = 7,
    tovuDSTWaitTime = 8,
    tovuDSTServiceTime = 9,
    tovuDSTEstimatedArrivalTime = 10,
    tovuDSTCumulativeLength = 11,
    tovuDSTStreetName = 12,
    tovuDSTAltName = 13,
    tovuDSTBranch = 14,
    tovuDSTToward = 15,
    tovuDSTCrossStreet = 16,
    tovuDSTExit = 17,
};

namespace rovadel::com
{
// One row of a name table. A table ends with the row {kNameNotFound, u""}; scans stop at the first
// row with a negative value.
struct EnumNameRow
{
    std::int32_t value;
    const char16_t* name;
};

// What a name look-up answers for a text no row holds (0x80004005, negative as an int32).
inline constexpr std::int32_t kNameNotFound = E_FAIL;

// Maneuver types. Rows run 0 to 22 in value order, then 25, 24, 26, 23, then the pedestrian
// maneuvers 27 to 31.
inline constexpr EnumNameRow ManeuverTypeNameTable[] = {
    {tovuDMTUnknown, u"tovuDMTUnknown"},
    {tovuDMTStop, u"tovuDMTStop"},
    {tovuDMTStraight, u"tovuDMTStraight"},
    {tovuDMTBearLeft, u"tovuDMTBearLeft"},
    {tovuDMTBearRight, u"tovuDMTBearRight"},
    {tovuDMTTurnLeft, u"tovuDMTTurnLeft"},
    {tovuDMTTurnRight, u"tovuDMTTurnRight"},
    {tovuDMTSharpLeft, u"tovuDMTSharpLeft"},
    {tovuDMTSharpRight, u"tovuDMTSharpRight"},
    {tovuDMTUTurn, u"tovuDMTUTurn"},
    {tovuDMTFerry, u"tovuDMTFerry"},
    {tovuDMTRoundabout, u"tovuDMTRoundabout"},
    {tovuDMTHighwayMerge, u"tovuDMTHighwayMerge"},
    {tovuDMTHighwayExit, u"tovuDMTHighwayExit"},
    {tovuDMTHighwayChange, u"tovuDMTHighwayChange"},
    {tovuDMTForkCenter, u"tovuDMTForkCenter"},
    {tovuDMTForkLeft, u"tovuDMTForkLeft"},
    {tovuDMTForkRight, u"tovuDMTForkRight"},
    {tovuDMTDepart, u"tovuDMTDepart"},
    {tovuDMTTripItem, u"tovuDMTTripItem"},
    {tovuDMTEndOfFerry, u"tovuDMTEndOfFerry"},
    {tovuDMTRampRight, u"tovuDMTRampRight"},
    {tovuDMTRampLeft, u"tovuDMTRampLeft"},
    {tovuDMTTurnRightRight, u"tovuDMTTurnRightRight"},
    {tovuDMTTurnRightLeft, u"tovuDMTTurnRightLeft"},
    {tovuDMTTurnLeftLeft, u"tovuDMTTurnLeftLeft"},
    {tovuDMTTurnLeftRight, u"tovuDMTTurnLeftRight"},
    {tovuDMTPedestrianRamp, u"tovuDMTPedestrianRamp"},
    {tovuDMTElevator, u"tovuDMTElevator"},
    {tovuDMTEscalator, u"tovuDMTEscalator"},
    {tovuDMTStairs, u"tovuDMTStairs"},
    {tovuDMTPassage, u"tovuDMTPassage"},
    {kNameNotFound, u""},
};

inline constexpr EnumNameRow OutputTypeNameTable[] = {
    {tovuDOTStandard, u"tovuDOTStandard"},
    {tovuDOTComplete, u"tovuDOTComplete"},
    {tovuDOTCompleteNoEvents, u"tovuDOTCompleteNoEvents"},
    {tovuDOTInstructionsOnly, u"tovuDOTInstructionsOnly"},
    {tovuDOTSummaryOnly, u"tovuDOTSummaryOnly"},
    {kNameNotFound, u""},
};

inline constexpr EnumNameRow UnitNameTable[] = {
    {tovuRVUUnknown, u"tovuRVUUnknown"},
    {tovuRVUInches, u"tovuRVUInches"},
    {tovuRVUFeet, u"tovuRVUFeet"},
    {tovuRVUYards, u"tovuRVUYards"},
    {tovuRVUMiles, u"tovuRVUMiles"},
    {tovuRVUNauticalMiles, u"tovuRVUNauticalMiles"},
    {tovuRVUMillimeters, u"tovuRVUMillimeters"},
    {tovuRVUCentimeters, u"tovuRVUCentimeters"},
    {tovuRVUMeters, u"tovuRVUMeters"},
    {tovuRVUDecimalDegrees, u"tovuRVUDecimalDegrees"},
    {tovuRVUDecimeters, u"tovuRVUDecimeters"},
    {tovuRVUSeconds, u"tovuRVUSeconds"},
    {tovuRVUMinutes, u"tovuRVUMinutes"},
    {tovuRVUHours, u"tovuRVUHours"},
    {tovuRVUDays, u"tovuRVUDays"},
    {tovuRVUMilesPerHour, u"tovuRVUMilesPerHour"},
    {tovuRVUKilometersPerHour, u"tovuRVUKilometersPerHour"},
    {tovuRVUKilometers, u"tovuRVUKilometers"},
    {kNameNotFound, u""},
};

// Direction string types, in value order: the names under which the types of a direction's texts
// are written to XML.
inline constexpr EnumNameRow DirectionStringTypeNames[] = {
    {tovuDSTGeneral, u"tovuDSTGeneral"},
    {tovuDSTDepart, u"tovuDSTDepart"},
    {tovuDSTArrive, u"tovuDSTArrive"},
    {tovuDSTLength, u"tovuDSTLength"},
    {tovuDSTTime, u"tovuDSTTime"},
    {tovuDSTSummary, u"tovuDSTSummary"},
    {tovuDSTTimeWindow, u"tovuDSTTimeWindow"},
    {tovuDSTViolationTime, u"tovuDSTViolationTime"},
    {tovuDSTWaitTime, u"tovuDSTWaitTime"},
    {tovuDSTServiceTime, u"tovuDSTServiceTime"},
    {tovuDSTEstimatedArrivalTime, u"tovuDSTEstimatedArrivalTime"},
    {tovuDSTCumulativeLength, u"tovuDSTCumulativeLength"},
    {tovuDSTStreetName, u"tovuDSTStreetName"},
    {tovuDSTAltName, u"tovuDSTAltName"},
    {tovuDSTBranch, u"tovuDSTBranch"},
    {tovuDSTToward, u"tovuDSTToward"},
    {tovuDSTCrossStreet, u"tovuDSTCrossStreet"},
    {tovuDSTExit, u"tovuDSTExit"},
    {kNameNotFound, u""},
};

// The value of the first row whose name equals text exactly (case-sensitive, code unit by code
// unit); kNameNotFound for a text no row holds, for a null text and for the empty text.
std::int32_t ValueFromName(const EnumNameRow* table, const char16_t* text) noexcept;
// The name of the first row with value; the empty text for a value no row holds.
const char16_t* NameFromValue(const EnumNameRow* table, std::int32_t value) noexcept;

std::int32_t ManeuverTypeFromName(const char16_t* text) noexcept;
const char16_t* ManeuverTypeName(std::int32_t value) noexcept;
std::int32_t OutputTypeFromName(const char16_t* text) noexcept;
const char16_t* OutputTypeName(std::int32_t value) noexcept;
std::int32_t UnitFromName(const char16_t* text) noexcept;
const char16_t* UnitName(std::int32_t value) noexcept;
std::int32_t DirectionStringTypeFromName(const char16_t* text) noexcept;
const char16_t* DirectionStringTypeName(std::int32_t value) noexcept;

// The maneuver type written for document version v: below 4 the ramps become bears (21 -> 4,
// 22 -> 3); below 5 the double turns become turns (23, 26 -> 5; 24, 25 -> 6). Everything else,
// and everything from version 5 on, is written unchanged.
std::int32_t ManeuverTypeForVersion(std::int32_t version, std::int32_t type) noexcept;
} // namespace rovadel::com
