#pragma once

// The name tables of the formatting section; the resource key table also keys the resources of
// instructions.

#include "parser/CDirConfigDOMParserIm.h"

#include <array>
#include <cstdint>

namespace rovadel::config::detail
{

// Unit kinds of units and unit switches.
inline constexpr std::uint32_t kTimeUnitKind = 0;
inline constexpr std::uint32_t kLengthUnitKind = 1;

inline constexpr std::array<SDirConfigName, 6> kLengthUnitNames{{
    {0, u"Mile"},
    {1, u"Kilometer"},
    {2, u"Meter"},
    {3, u"Foot"},
    {4, u"Yard"},
    {5, u"NauticalMile"},
}};

inline constexpr std::array<SDirConfigName, 6> kTimeUnitNames{{
    {0, u"Second"},
    {1, u"Minute"},
    {2, u"Hour"},
    {3, u"Day"},
    {4, u"Month"},
    {5, u"Year"},
}};

inline constexpr std::array<SDirConfigName, 3> kRangeParamNames{{
    {0, u"DisplayUnit"},
    {1, u"Threshold"},
    {2, u"DecimalPlaces"},
}};

inline constexpr std::array<SDirConfigName, 3> kUnitWordKeys{{
    {0, u"Singular"},
    {1, u"Plural"},
    {2, u"Neutral"},
}};

inline constexpr std::array<SDirConfigName, 3> kGroupIds{{
    {0, u"Summary"},
    {1, u"Maneuver"},
    {2, u"Stop"},
}};

// Resource keys of groups and instructions; there is no 11.
inline constexpr std::uint32_t kGeneralResourceKey = 6;
inline constexpr std::array<SDirConfigName, 22> kResourceKeys{{
    {0, u"Drive"},       {1, u"Length"},       {2, u"Time"},           {3, u"ETA"},
    {4, u"CumulLength"}, {5, u"TravelTime"},   {6, u"General"},        {7, u"StayTime"},
    {8, u"FullTime"},    {9, u"WaitTime"},     {10, u"ViolationTime"}, {12, u"Branch"},
    {13, u"Toward"},     {14, u"CrossStreet"}, {15, u"Exit"},          {16, u"Street"},
    {17, u"AltNames"},   {18, u"DayStart"},    {19, u"DayEnd"},        {20, u"RestBreak"},
    {21, u"AfterBreak"}, {22, u"DayHeader"},
}};

} // namespace rovadel::config::detail
