/*
 * Defines the layout of the direction lines class, a polyline class whose descriptors are built
 * from a table, and the row buffer bound to them. The constructor makes one descriptor per table
 * row and gives the line type a class of its own with the list of codes. The buffer adds only two
 * tables, one that maps values to fields and one that gives the order of writing.
 */
#include "engine/RVDirectionLinesClass.h"

#include "DescriptorTable.h"
#include "host/geometry/Geometry.h"

#include <array>

using rovadel::engine::detail::DescriptorRow;
using rovadel::engine::detail::MakeDescriptor;
using namespace rovadel::host;

namespace
{
using Lines = RVDirectionLinesClass;

// The constructor takes row i for field number i, so the rows must stay in the order of the
// class's constants. Too few rows would still compile; the array type only rejects too many.
constexpr std::array<DescriptorRow, Lines::kFieldCount> kFields = {{
    {kFieldInteger, u"DirectionPointID", u"Direction Point ID", 0},
    {kFieldInteger, u"RouteID", u"Route ID", 0},
    {kFieldInteger, u"DirectionLineType", u"Direction Line Type", 0},
    {kFieldDouble, u"Meters", u"Meters", 0},
    {kFieldDouble, u"Minutes", u"Minutes", 0},
    {kFieldInteger, u"FromLevel", u"From Level", 0},
    {kFieldInteger, u"ToLevel", u"To Level", 0},
}};

constexpr RVDirectionLineTypeField::Code kLineTypes[] = {
    {tovuDLTUnknown, u"Unknown"},
    {tovuDLTSegment, u"Segment"},
    {tovuDLTManeuverSegment, u"Maneuver Segment"},
    {tovuDLTRestrictionViolation, u"Restriction violation"},
    {tovuDLTScaledCostBarrier, u"Scaled Cost Barrier"},
    {tovuDLTHeavyTraffic, u"Heavy Traffic"},
    {tovuDLTSlowTraffic, u"Slow Traffic"},
    {tovuDLTModerateTraffic, u"Moderate Traffic"},
};

using Buffer = RVDirectionLineFeatureBuffer;

// Each value goes to the field of its own number.
constexpr std::uint8_t kFieldOfValue[] = {
    Lines::kDirectionPointID, Lines::kRouteID,   Lines::kDirectionLineType, Lines::kMeters,
    Lines::kMinutes,          Lines::kFromLevel, Lines::kToLevel,
};

constexpr std::uint8_t kWriteOrder[] = {
    Buffer::kDirectionLineType, Buffer::kDirectionPointID, Buffer::kRouteID, Buffer::kMeters,
    Buffer::kMinutes,           Buffer::kFromLevel,        Buffer::kToLevel,
};
// Compares lengths only: an entry listed twice in place of another would pass, and the value left
// out would not be written.
static_assert(std::size(kWriteOrder) == std::size(kFieldOfValue));
} // namespace

RVDirectionLinesClass::RVDirectionLinesClass(const char16_t* name)
    : RVDirectionClassBase(kGeometryPolyline, name)
{
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if (i == kDirectionLineType)
            SetField(i, std::make_unique<RVDirectionLineTypeField>(
                            kFields[i].name, kFields[i].alias, std::span(kLineTypes)));
        else
            SetField(i, MakeDescriptor(kFields[i]));
}

const RVDirectionLineTypeField& RVDirectionLinesClass::LineTypeField() const noexcept
{
    // The cast holds because the constructor puts an RVDirectionLineTypeField at this number.
    return static_cast<const RVDirectionLineTypeField&>(Field(kDirectionLineType));
}

RVDirectionLineFeatureBuffer::RVDirectionLineFeatureBuffer(const RVDirectionLinesClass& schema)
    : RVDirectionFeatureBuffer(schema, kFieldOfValue, kWriteOrder)
{
}
