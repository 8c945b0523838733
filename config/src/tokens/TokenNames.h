/*
 * Pairs each name allowed in a tokens section with the number stored in the model. The tokens
 * reader switches on the numbers for token type, span type and feed type, so these must equal the
 * enumerators in its case labels. Being inline constexpr, the tables can be included by several
 * source files and still have one definition each.
 */
#pragma once

// The name tables of the tokens section, in the order they are searched.

#include "parser/CDirConfigDOMParserIm.h"

#include <array>
#include <cstdint>

namespace rovadel::config::detail
{

// A fifth type needs its own case in CDirTokensReader::ReadToken, whose default branch takes
// whatever is not sector, select or position.
inline constexpr std::array<SDirConfigName, 4> kTokenTypeNames{{
    {0, u"eTTSector"},
    {1, u"eTTSelect"},
    {2, u"eTTSystem"},
    {3, u"eTTPosition"},
}};

// Starts at 1, which leaves 0 for position tokens. The entries 3 to 7 each have a table of case
// values below; 1 and 2 have none.
inline constexpr std::array<SDirConfigName, 7> kTokenFeedTypeNames{{
    {1, u"eTFTAzimuth"},
    {2, u"eTFTTurnAngle"},
    {3, u"eTFTForkSide"},
    {4, u"eTFTLandmarkPosition"},
    {5, u"eTFTClassValue"},
    {6, u"eTFTDoorTransition"},
    {7, u"eTFTElevationCourse"},
}};

// The range kind is 0, the value ReadSector starts from, so a failed lookup has to raise rather
// than leave that value in place.
inline constexpr std::array<SDirConfigName, 3> kSectorSpanTypeNames{{
    {0, u"eSSTRange"},
    {1, u"eSSTNone"},
    {2, u"eSSTOther"},
}};

// Every maneuver type the output knows, 21 (leaving a ferry) included, so that a style can say it.
inline constexpr std::array<SDirConfigName, 32> kManeuverTypeNames{{
    {1, u"tovuDMTUnknown"},         {2, u"tovuDMTStop"},           {3, u"tovuDMTStraight"},
    {4, u"tovuDMTBearLeft"},        {5, u"tovuDMTBearRight"},      {6, u"tovuDMTTurnLeft"},
    {7, u"tovuDMTTurnRight"},       {8, u"tovuDMTSharpLeft"},      {9, u"tovuDMTSharpRight"},
    {10, u"tovuDMTUTurn"},          {11, u"tovuDMTFerry"},         {12, u"tovuDMTRoundabout"},
    {13, u"tovuDMTHighwayMerge"},   {14, u"tovuDMTHighwayExit"},   {15, u"tovuDMTHighwayChange"},
    {16, u"tovuDMTForkCenter"},     {17, u"tovuDMTForkLeft"},      {18, u"tovuDMTForkRight"},
    {19, u"tovuDMTDepart"},         {20, u"tovuDMTTripItem"},      {21, u"tovuDMTEndOfFerry"},
    {22, u"tovuDMTRampRight"},
    {23, u"tovuDMTRampLeft"},       {24, u"tovuDMTTurnLeftRight"}, {25, u"tovuDMTTurnRightLeft"},
    {26, u"tovuDMTTurnRightRight"}, {27, u"tovuDMTTurnLeftLeft"},  {28, u"tovuDMTPedestrianRamp"},
    {29, u"tovuDMTElevator"},       {30, u"tovuDMTEscalator"},     {31, u"tovuDMTStairs"},
    {32, u"tovuDMTPassage"},
}};

// 0 is a real value here, so a result of 0 does not mean that nothing was found.
inline constexpr std::array<SDirConfigName, 3> kForkSideNames{{
    {0, u"eCVTForkSideCenter"},
    {1, u"eCVTForkSideLeft"},
    {2, u"eCVTForkSideRight"},
}};

inline constexpr std::array<SDirConfigName, 6> kLandmarkPositionNames{{
    {1, u"eCVTLandmarkSideLeft"},
    {2, u"eCVTLandmarkSideRight"},
    {3, u"eCVTLandmarkFarCornerLeft"},
    {4, u"eCVTLandmarkFarCornerRight"},
    {5, u"eCVTLandmarkNearCornerLeft"},
    {6, u"eCVTLandmarkNearCornerRight"},
}};

// Road classes; tovuRCUnknown is -1, held as 0xFFFFFFFF.
inline constexpr std::array<SDirConfigName, 13> kRoadClassNames{{
    {0xFFFFFFFFu, u"tovuRCUnknown"},
    {0, u"tovuRCRamp"},
    {1, u"tovuRCFerry"},
    {2, u"tovuRCHighway"},
    {3, u"tovuRCStreet"},
    {4, u"tovuRCRoundabout"},
    {6, u"tovuRCMajorRoad"},
    {10, u"tovuRCWalkway"},
    {11, u"tovuRCTurningArc"},
    {12, u"tovuRCStairs"},
    {13, u"tovuRCEscalator"},
    {14, u"tovuRCElevator"},
    {15, u"tovuRCPedestrianRamp"},
}};

// The numbers skip 3, so an entry's position in the table cannot stand in for its number.
inline constexpr std::array<SDirConfigName, 3> kDoorTransitionNames{{
    {1, u"eDTTEnter"},
    {2, u"eDTTExit"},
    {4, u"eDTTPass"},
}};

inline constexpr std::array<SDirConfigName, 2> kElevationCourseNames{{
    {1, u"eECUp"},
    {2, u"eECDown"},
}};

// Key 0 is kept free for a resource with an empty name. A configuration may also write the number
// itself: "4" and "BelowThreshold" give the same key.
inline constexpr std::array<SDirConfigName, 7> kSystemResourceKeyNames{{
    {1, u"L"},
    {2, u"R"},
    {3, u"N"},
    {4, u"BelowThreshold"},
    {5, u"Standard"},
    {6, u"SideLeft"},
    {7, u"SideRight"},
}};

// Numbers run from 101 to 110. System tokens accept either form, so "107" and "Origin" set the
// same parameter.
inline constexpr std::array<SDirConfigName, 10> kTokenParamNames{{
    {101, u"SignIDAttribute"},
    {102, u"IndirectAttributes"},
    {103, u"MaxDistance"},
    {104, u"DataSource"},
    {105, u"Threshold"},
    {106, u"AttributeName"},
    {107, u"Origin"},
    {108, u"Position"},
    {109, u"ElementType"},
    {110, u"SystemKey"},
}};

} // namespace rovadel::config::detail
