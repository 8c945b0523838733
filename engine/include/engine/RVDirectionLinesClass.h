#pragma once

// "Direction Lines": the polyline table of the stretches of route that the direction items cover,
// each row naming its item's "Direction Points" row, its line-type codes and the buffer of one
// row.

#include "engine/RVDirectionClass.h"
#include "engine/RVDirectionFeatureBuffer.h"

#include <cstddef>
#include <cstdint>

// The codes of "DirectionLineType" (its domain names them).
enum tovuDirectionLineType : std::int32_t
{
    tovuDLTUnknown = 0,
    tovuDLTSegment = 1,
    tovuDLTManeuverSegment = 2,
    tovuDLTRestrictionViolation = 3,
    tovuDLTScaledCostBarrier = 4,
    tovuDLTHeavyTraffic = 5,
    tovuDLTSlowTraffic = 6,
    tovuDLTModerateTraffic = 7,
};

// The coded field of the line types: 8 slots, all named.
using RVDirectionLineTypeField = RVDirectionClassCodedField<tovuDirectionLineType, 8>;

// Polyline classes (geometry type 3) with 3 required and 4 optional fields.
class RVDirectionLinesClass final : public RVDirectionClassBase<3, 4>
{
  public:
    // The descriptors' numbers, in field order.
    enum FieldNumber : std::size_t
    {
        kDirectionPointID,
        kRouteID,
        kDirectionLineType,
        kMeters,
        kMinutes,
        kFromLevel,
        kToLevel,
    };

    // name: the class to create, or null for a schema that only binds. Throws std::bad_alloc.
    explicit RVDirectionLinesClass(const char16_t* name);

    const RVDirectionLineTypeField& LineTypeField() const noexcept;
};

// One "Direction Lines" row: seven values, one per field, written in the order 2, 0, 1, 3 to 6.
class RVDirectionLineFeatureBuffer final : public RVDirectionFeatureBuffer
{
  public:
    // The value numbers.
    enum ValueNumber : std::size_t
    {
        kDirectionPointID,
        kRouteID,
        kDirectionLineType,
        kMeters,
        kMinutes,
        kFromLevel,
        kToLevel,
    };

    // A buffer over a schema that outlives it.
    explicit RVDirectionLineFeatureBuffer(const RVDirectionLinesClass& schema);
};
