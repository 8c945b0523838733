/*
 * Defines the layout of the direction points class and the row buffer that fills it. The
 * constructor walks the table rows, decides from three flags which of the stop, facility and
 * incident columns take part, and sets a descriptor for each row, included or not, so that field
 * numbers stay the same in every configuration. The buffer has value numbers of its own; one table
 * maps a value to its field and another gives the order of writing.
 */
#include "engine/RVDirectionPointsClass.h"

#include "DescriptorTable.h"
#include "host/geometry/Geometry.h"

#include <array>

using rovadel::engine::detail::DescriptorRow;
using rovadel::engine::detail::MakeDescriptor;
using namespace rovadel::host;

namespace
{
using Points = RVDirectionPointsClass;

// Every field but the coded one, in field order (the coded row's type is filled in by it).
constexpr std::array<DescriptorRow, Points::kFieldCount> kFields = {{
    {kFieldInteger, u"RouteID", u"Route ID", 0},
    {kFieldInteger, u"Sequence", u"Sequence", 0},
    {kFieldInteger, u"DirectionPointType", u"Direction Point Type", 0},
    {kFieldInteger, u"StopID", u"Stop ID", 0},
    {kFieldInteger, u"FacilityID", u"Facility ID", 0},
    {kFieldInteger, u"IncidentID", u"Incident ID", 0},
    {kFieldString, u"DisplayText", u"Display Text", 1024},
    {kFieldDouble, u"Azimuth", u"Azimuth", 0},
    {kFieldDate, u"ArrivalTime", u"Arrival Time", 0},
    {kFieldDouble, u"ArrivalUTCOffset", u"Arrival Time: Offset from UTC in Minutes", 0},
    {kFieldString, u"Name", u"Primary Name", 1024},
    {kFieldString, u"ExitName", u"Highway Exit Name", 0},
    {kFieldString, u"AlternateName", u"Alternate Name", 0},
    {kFieldString, u"IntersectingName", u"Intersecting Name", 0},
    {kFieldString, u"BranchName", u"Signpost Branch Name", 0},
    {kFieldString, u"TowardName", u"Signpost Toward Name", 0},
    {kFieldInteger, u"Level", u"Level", 0},
    {kFieldString, u"ShortVoiceInstruction", u"Short Voice Instruction", 1024},
    {kFieldString, u"VoiceInstruction", u"Voice Instruction", 1024},
    {kFieldInteger, u"StopOID", u"Original Stop ObjectID", 0},
    {kFieldInteger, u"FacilityOID", u"Original Facility ObjectID", 0},
    {kFieldInteger, u"IncidentOID", u"Original Incident ObjectID", 0},
}};

// The names of the point types, with the letter case they are shown in.
constexpr RVDirectionPointTypeField::Code kPointTypes[] = {
    {tovuDPTUnknown, u"Unknown"},
    {tovuDPTHeader, u"Header"},
    {tovuDPTArrive, u"Arrive"},
    {tovuDPTDepart, u"Depart"},
    {tovuDPTStraight, u"Straight"},
    {tovuDPTOnFerry, u"On Ferry"},
    {tovuDPTOffFerry, u"Off Ferry"},
    {tovuDPTCentralFork, u"Central Fork"},
    {tovuDPTRoundabout, u"Roundabout"},
    {tovuDPTUTurn, u"U-Turn"},
    {tovuDPTDoor, u"Door"},
    {tovuDPTStairs, u"Stairs"},
    {tovuDPTElevator, u"Elevator"},
    {tovuDPTEscalator, u"Escalator"},
    {tovuDPTPedestrianRamp, u"Pedestrian Ramp"},
    {tovuDPTLeftFork, u"Left Fork"},
    {tovuDPTLeftRamp, u"Left Ramp"},
    {tovuDPTClockwiseRoundabout, u"Clockwise Roundabout"},
    {tovuDPTLeftHandedUTurn, u"Left-handed U-turn"},
    {tovuDPTBearLeft, u"Bear left"},
    {tovuDPTLeftTurn, u"Left Turn"},
    {tovuDPTSharpLeft, u"Sharp Left"},
    {tovuDPTLeftTurnAndImmediateLeftTurn, u"Left Turn and immediate Left Turn"},
    {tovuDPTLeftTurnAndImmediateRightTurn, u"Left Turn and immediate Right Turn"},
    {tovuDPTRightFork, u"Right Fork"},
    {tovuDPTRightRamp, u"Right Ramp"},
    {tovuDPTCounterClockwiseRoundabout, u"Counter-Clockwise Roundabout"},
    {tovuDPTRightHandedUTurn, u"Right-handed U-turn"},
    {tovuDPTBearRight, u"Bear right"},
    {tovuDPTRightTurn, u"Right Turn"},
    {tovuDPTSharpRight, u"Sharp Right"},
    {tovuDPTRightTurnAndImmediateLeftTurn, u"Right Turn and immediate Left Turn"},
    {tovuDPTRightTurnAndImmediateRightTurn, u"Right Turn and immediate Right Turn"},
    {tovuDPTUpElevator, u"Up Elevator"},
    {tovuDPTUpEscalator, u"Up Escalator"},
    {tovuDPTUpStairs, u"Up Stairs"},
    {tovuDPTDownElevator, u"Down Elevator"},
    {tovuDPTDownEscalator, u"Down Escalator"},
    {tovuDPTDownStairs, u"Down stairs"},
    {tovuDPTGeneralEvent, u"General Event"},
    {tovuDPTLandmark, u"Landmark"},
    {tovuDPTTimeZoneChange, u"Time Zone Change"},
    {tovuDPTTrafficEvent, u"Traffic Event"},
    {tovuDPTScaledCostBarrierEvent, u"Scaled Cost Barrier Event"},
    {tovuDPTBoundaryCrossing, u"Boundary Crossing"},
    {tovuDPTRestrictionViolation, u"Restriction Violation"},
};

using Buffer = RVDirectionPointsFeatureBuffer;

// The descriptor of each value.
constexpr std::uint8_t kFieldOfValue[] = {
    Points::kDirectionPointType,
    Points::kRouteID,
    Points::kSequence,
    Points::kStopID,
    Points::kFacilityID,
    Points::kIncidentID,
    Points::kStopOID,
    Points::kFacilityOID,
    Points::kIncidentOID,
    Points::kAzimuth,
    Points::kArrivalUTCOffset,
    Points::kArrivalTime,
    Points::kName,
    Points::kAlternateName,
    Points::kIntersectingName,
    Points::kExitName,
    Points::kBranchName,
    Points::kTowardName,
    Points::kDisplayText,
    Points::kLevel,
};
// The class has 22 fields and the buffer 20 values: ShortVoiceInstruction and VoiceInstruction
// have no entry above, so the buffer's Write leaves them alone. The position of an entry is its
// value number, so the buffer's constants must follow the same order.
static_assert(std::size(kFieldOfValue) == 20);

// The order differs from the value numbers: Sequence is the third entry in the map but the ninth
// to be written, after the ID fields. Entries are value numbers of the buffer, not field numbers
// of the class.
constexpr std::uint8_t kWriteOrder[] = {
    Buffer::kDirectionPointType,
    Buffer::kRouteID,
    Buffer::kStopID,
    Buffer::kFacilityID,
    Buffer::kIncidentID,
    Buffer::kStopOID,
    Buffer::kFacilityOID,
    Buffer::kIncidentOID,
    Buffer::kSequence,
    Buffer::kAzimuth,
    Buffer::kArrivalUTCOffset,
    Buffer::kArrivalTime,
    Buffer::kName,
    Buffer::kAlternateName,
    Buffer::kIntersectingName,
    Buffer::kExitName,
    Buffer::kBranchName,
    Buffer::kTowardName,
    Buffer::kDisplayText,
    Buffer::kLevel,
};
// Guards the count only; replacing one entry by a copy of another would still compile.
static_assert(std::size(kWriteOrder) == std::size(kFieldOfValue));
} // namespace

// With closestFacility and idFields false, StopID is the only one of the six ID fields included,
// whatever lookupUsed is. With closestFacility and idFields true and lookupUsed false, FacilityID,
// IncidentID, FacilityOID and IncidentOID are included and both stop fields are left out. Setting
// lookupUsed as well brings StopID back and drops FacilityID and IncidentID, but leaves the OID
// fields as they were.
RVDirectionPointsClass::RVDirectionPointsClass(const char16_t* name,
                                               bool closestFacility,
                                               bool idFields,
                                               bool lookupUsed)
    : RVDirectionClassBase(kGeometryPoint, name)
{
    for (std::size_t i = 0; i < kFieldCount; ++i)
    {
        bool included = true;
        switch (i)
        {
        // This condition is the exact opposite of the one for FacilityID and IncidentID, so a
        // class includes either StopID or that pair, never both and never neither.
        case kStopID:
            included = !closestFacility || lookupUsed;
            break;
        case kFacilityID:
        case kIncidentID:
            included = closestFacility && !lookupUsed;
            break;
        // lookupUsed plays no part for the three OID fields; without idFields none of them is
        // included.
        case kStopOID:
            included = !closestFacility && idFields;
            break;
        case kFacilityOID:
        case kIncidentOID:
            included = closestFacility && idFields;
            break;
        default:
            break;
        }
        // The coded field takes only the name and alias from its row and is given no inclusion
        // flag, so a case for it in the switch above would have no effect.
        if (i == kDirectionPointType)
            SetField(i, std::make_unique<RVDirectionPointTypeField>(
                            kFields[i].name, kFields[i].alias, std::span(kPointTypes)));
        else
            SetField(i, MakeDescriptor(kFields[i], included));
    }
}

const RVDirectionPointTypeField& RVDirectionPointsClass::PointTypeField() const noexcept
{
    // Valid only while the constructor stores an RVDirectionPointTypeField at this number, since
    // static_cast does not check the type.
    return static_cast<const RVDirectionPointTypeField&>(Field(kDirectionPointType));
}

RVDirectionPointsFeatureBuffer::RVDirectionPointsFeatureBuffer(const RVDirectionPointsClass& schema)
    : RVDirectionFeatureBuffer(schema, kFieldOfValue, kWriteOrder)
{
}
