#pragma once

// "Direction Points": the point table with one row for every direction item and every event of a
// route, its point-type codes and the buffer of one row.

#include "engine/RVDirectionClass.h"
#include "engine/RVDirectionFeatureBuffer.h"

#include <cstddef>
#include <cstdint>

// The codes of "DirectionPointType" (its domain names them).
enum tovuDirectionPointType : std::int32_t
{
    tovuDPTUnknown = 0,
    tovuDPTHeader = 1,
    tovuDPTArrive = 50,
    tovuDPTDepart = 51,
    tovuDPTStraight = 52,
    tovuDPTOnFerry = 100,
    tovuDPTOffFerry = 101,
    tovuDPTCentralFork = 102,
    tovuDPTRoundabout = 103,
    tovuDPTUTurn = 104,
    tovuDPTDoor = 150,
    tovuDPTStairs = 151,
    tovuDPTElevator = 152,
    tovuDPTEscalator = 153,
    tovuDPTPedestrianRamp = 154,
    tovuDPTLeftFork = 200,
    tovuDPTLeftRamp = 201,
    tovuDPTClockwiseRoundabout = 202,
    tovuDPTLeftHandedUTurn = 203,
    tovuDPTBearLeft = 204,
    tovuDPTLeftTurn = 205,
    tovuDPTSharpLeft = 206,
    tovuDPTLeftTurnAndImmediateLeftTurn = 207,
    tovuDPTLeftTurnAndImmediateRightTurn = 208,
    tovuDPTRightFork = 300,
    tovuDPTRightRamp = 301,
    tovuDPTCounterClockwiseRoundabout = 302,
    tovuDPTRightHandedUTurn = 303,
    tovuDPTBearRight = 304,
    tovuDPTRightTurn = 305,
    tovuDPTSharpRight = 306,
    tovuDPTRightTurnAndImmediateLeftTurn = 307,
    tovuDPTRightTurnAndImmediateRightTurn = 308,
    tovuDPTUpElevator = 400,
    tovuDPTUpEscalator = 401,
    tovuDPTUpStairs = 402,
    tovuDPTDownElevator = 500,
    tovuDPTDownEscalator = 501,
    tovuDPTDownStairs = 502,
    tovuDPTGeneralEvent = 1000,
    tovuDPTLandmark = 1001,
    tovuDPTTimeZoneChange = 1002,
    tovuDPTTrafficEvent = 1003,
    tovuDPTScaledCostBarrierEvent = 1004,
    tovuDPTBoundaryCrossing = 1005,
    tovuDPTRestrictionViolation = 1006,
};

// The coded field of the point types: 1100 slots, 46 of them named.
using RVDirectionPointTypeField = RVDirectionClassCodedField<tovuDirectionPointType, 1100>;

// Point classes (geometry type 1) with 6 required and 16 optional fields. Which of the stop,
// facility and incident fields the schema holds follows the flags:
// - StopID when not closest facility, or when the lookup is used;
// - FacilityID and IncidentID when closest facility and the lookup is not used;
// - StopOID when not closest facility and with id fields;
// - FacilityOID and IncidentOID when closest facility and with id fields.
class RVDirectionPointsClass final : public RVDirectionClassBase<6, 16>
{
  public:
    // The descriptors' numbers, in field order.
    enum FieldNumber : std::size_t
    {
        kRouteID,
        kSequence,
        kDirectionPointType,
        kStopID,
        kFacilityID,
        kIncidentID,
        kDisplayText,
        kAzimuth,
        kArrivalTime,
        kArrivalUTCOffset,
        kName,
        kExitName,
        kAlternateName,
        kIntersectingName,
        kBranchName,
        kTowardName,
        kLevel,
        kShortVoiceInstruction,
        kVoiceInstruction,
        kStopOID,
        kFacilityOID,
        kIncidentOID,
    };

    // name: the class to create, or null for a schema that only binds. Throws std::bad_alloc.
    RVDirectionPointsClass(const char16_t* name,
                           bool closestFacility,
                           bool idFields,
                           bool lookupUsed);

    const RVDirectionPointTypeField& PointTypeField() const noexcept;
};

// One "Direction Points" row: twenty values, written in the order 0, 1, 3, 4, 5, 6, 7, 8, 2, 9
// to 19. Nothing is ever written to "ShortVoiceInstruction" or "VoiceInstruction".
class RVDirectionPointsFeatureBuffer final : public RVDirectionFeatureBuffer
{
  public:
    // The value numbers.
    enum ValueNumber : std::size_t
    {
        kDirectionPointType,
        kRouteID,
        kSequence,
        kStopID,
        kFacilityID,
        kIncidentID,
        kStopOID,
        kFacilityOID,
        kIncidentOID,
        kAzimuth,
        kArrivalUTCOffset,
        kArrivalTime,
        kName,
        kAlternateName,
        kIntersectingName,
        kExitName,
        kBranchName,
        kTowardName,
        kDisplayText,
        kLevel,
    };

    // A buffer over a schema that outlives it.
    explicit RVDirectionPointsFeatureBuffer(const RVDirectionPointsClass& schema);
};
