// The geometry and maneuver information of direction items: item shapes, maneuver angles,
// bearings, maneuver types, end-road names and network information.

#include "core/CMyURLStrExImpl.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDataType.h"
#include "core/CVoidHndlVImp.h"
#include "generator/CDirectionsImpl.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRouteItemI.h"
#include "generator/PathPositionOrder.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RouteItems.h"
#include "language/CLngStringIm.h"
#include "language/CStringGenerationDataI.h"
#include "output/CDirOutput.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CGetDirectionShapeI.h"
#include "route/RouteMeasures.h"
#include "route/ShapeCutting.h"
#include "route/TurnGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace
{

// The recognition attribute that, when set to anything but 0 or 4, keeps the maneuver part of
// an item from ending at the run end (attribute 7).
constexpr std::uint32_t kRecAttrMiddleGuard = 38;

// Scales the sums of the length attribute in BuildNetworkInfo, so that attribute has to count in
// miles for the metre values to come out right.
constexpr double kMetersPerMile = 1609.33;

// angle brought into [0, 360] by whole turns.
double NormalizeClosed(double angle) noexcept
{
    // Whole turns cannot be taken off an infinity: it stays infinite and the loops below would not
    // end. Such values, and NaN, go back unchanged.
    if (!std::isfinite(angle))
        return angle;
    // The strict comparison leaves exactly 360 as it is, so callers have to treat both 0 and 360
    // as straight on. For example 725 becomes 5 and -90 becomes 270.
    while (angle > 360.0)
        angle -= 360.0;
    while (angle < 0.0)
        angle += 360.0;
    return angle;
}

// The first vertex of a part: "Generic exception" unless exactly one comes.
SPointF64 FirstVertex(CDirShapeI& part)
{
    SPointF64 point;
    std::uint32_t copied = 0;
    // Asks for one vertex from index 0. The count is checked as well as the result, so an empty
    // part cannot hand back a point that was not filled in.
    if (!part.QueryPoints(0, &point, 1, copied) || copied != 1)
        throw std::runtime_error("Generic exception");
    return point;
}

// The value of name in the item's values; false when the item has none.
bool FindValue(CRouteItemI& item, const char16_t* name, CMyUnkPtr<CRDataType>& value)
{
    CMyUnkPtr<CMyStrURLIEx> values;
    if (!item.GetValues(values) || !values)
        return false;
    // A name that is found but holds a null value counts as missing, so callers may use value
    // without another check once this returns true.
    return values->Get(name, value) != 0 && value;
}

// Writes number only on success. GetManeuverEndRoadName relies on this: it loads a default first
// and ignores the result. A value of another type counts as missing, which also keeps the cast
// below valid.
bool FindUInt32Value(CRouteItemI& item, const char16_t* name, std::uint32_t& number)
{
    CMyUnkPtr<CRDataType> value;
    if (!FindValue(item, name, value) || value->GetTypeId() != kRDTypeUINT32)
        return false;
    number = static_cast<CRUINT32Type*>(value.Get())->GetValue();
    return true;
}

// The object an item value of Void type holds as T: false when there is none of that type.
template <class T>
bool FindObjectValue(CRouteItemI& item, const char16_t* name, CMyUnkPtr<T>& object)
{
    CMyUnkPtr<CRDataType> value;
    if (!FindValue(item, name, value) || value->GetTypeId() != kRDTypeVoid)
        return false;
    CVoidHndlVInt* handle = nullptr;
    // The handle's type name is compared as text before the object is asked for as T, so a handle
    // of another kind is turned down here and not read through the wrong interface.
    if (static_cast<CRVoidType*>(value.Get())->GetValue(handle) == 0 || handle == nullptr ||
        std::strcmp(handle->GetTypeName(), kVoidHandleTypeName) != 0)
        return false;
    return handle->Get(object) && object;
}

// False covers both an item without result data and result data without this attribute, so a
// caller can go straight on to its next source.
bool HasResultDouble(CRouteItemI& item, std::uint32_t id, double& value)
{
    CMyUnkPtr<CRecognitionDataI> data;
    return item.GetResultData(data) && data && data->GetDouble(id, value);
}

bool HasResultInt(CRouteItemI& item, std::uint32_t id, std::uint32_t& value)
{
    CMyUnkPtr<CRecognitionDataI> data;
    return item.GetResultData(data) && data && data->GetInt(id, value);
}

} // namespace

// Grows extent to take in envelope. An empty envelope changes nothing, and an inverted extent
// counts as empty and is replaced outright; taking minimum and maximum against its inverted sides
// could keep bounds that belong to no shape. Widening 0 to 10 by 5 to 20 gives 0 to 20 on that
// axis.
void WidenExtent(SEnvelopeF64& extent, const SEnvelopeF64& envelope) noexcept
{
    if (envelope.IsEmpty())
        return;
    if (extent.right < extent.left || extent.top < extent.bottom)
    {
        extent = envelope;
        return;
    }
    extent.left = std::min(extent.left, envelope.left);
    extent.bottom = std::min(extent.bottom, envelope.bottom);
    extent.right = std::max(extent.right, envelope.right);
    extent.top = std::max(extent.top, envelope.top);
}

// Sorts a turn angle into a maneuver type, with right turns below 180 and left turns above. The
// bounds mirror each other: 45 and 315 are both bear, 110 and 250 both plain turns, because the
// right side compares with "up to and including" and the left side with "below". An angle of -30
// is first brought to 330 and gives bear left.
std::uint32_t ManeuverTypeFromTurnAngle(double angle) noexcept
{
    const double a = NormalizeClosed(angle);
    if (a <= 15.0 || a >= 345.0)
        return kManeuverStraight;
    if (a <= 45.0)
        return kManeuverBearRight;
    if (a <= 110.0)
        return kManeuverTurnRight;
    if (a < 180.0)
        return kManeuverSharpRight;
    if (std::abs(a - 180.0) < 1e-8)
        return kManeuverUTurn;
    if (a < 250.0)
        return kManeuverSharpLeft;
    if (a < 315.0)
        return kManeuverTurnLeft;
    return kManeuverBearLeft;
}

// Reads the number that string generation left with the item under GenerateData. GetManeuverType
// asks for it before it applies its own rules, so a value found here overrides the item code.
bool GetGeneratedValue(CRouteItemI& item, std::uint32_t& value)
{
    CMyUnkPtr<CStringGenerationDataI> data;
    return FindObjectValue(item, u"GenerateData", data) && data->GetValue(value);
}

// Collects the geometry of the route between begin and end, with its extent and first point.
// Fractions run from 0 to 1 and are turned into percent for the cutting. On false there was no
// geometry and shapeGetter has not been set, though extent has already been reset.
bool CDirOutput::BuildItemShape(SPolylineBuffer& buffer,
                                const SPathPosition& begin,
                                const SPathPosition& end,
                                SEnvelopeF64& extent,
                                SPointF64& maneuverPoint,
                                CMyUnkPtr<CGetDirectionShapeI>& shapeGetter)
{
    CDirectionsNetworkI& network = *m_network;
    extent = SEnvelopeF64();
    // An end at the very start of a later element belongs to the element before.
    SPathPosition last = end;
    // With begin {3, 0.5} and end {5, 0.0} the last position becomes {4, 1.0}, so no zero-length
    // part of element 5 is cut. An end on the begin element stays as it is, since stepping back
    // would put it before begin; the test for element 0 keeps the unsigned index from wrapping.
    if (end.element != 0 && end.fraction == 0.0 && end.element != begin.element)
        last = SPathPosition{end.element - 1, 1.0};

    const CMyUnkPtr<CDirShapeI> first = network.GetShapeValue(begin.element, m_shapeAttribute);
    // Uses the adjusted last, not end: begin {4, 0.2} with end {5, 0.0} is handled here as 20 to
    // 100 percent of element 4.
    if (begin.element == last.element)
    {
        // An element without a shape gives no geometry, as elements later in a stretch do.
        if (!first)
            return false;
        CMyUnkPtr<CDirShapeI> part;
        ExtractShapePart(buffer, first, begin.fraction * 100.0, last.fraction * 100.0, part);
        if (!part)
            return false;
        maneuverPoint = FirstVertex(*part);
        if (!part->QueryEnvelope(extent))
            return false;
        shapeGetter = CreateGetDirectionShape(part);
        return true;
    }

    CMyUnkPtr<CGetDirectionShapeUnionI> shapes = CreateGetDirectionShapeUnion();
    bool anyPart = false;
    // Each part added in route order; the first one found gives the maneuver point.
    auto add = [&](const CMyUnkPtr<CDirShapeI>& part)
    {
        SEnvelopeF64 envelope;
        // An element without a shape is skipped by the code that calls add, but a part that was
        // cut or fetched and turns out null or has no envelope is an error, since the shape would
        // otherwise have a silent gap.
        if (!part || !part->QueryEnvelope(envelope))
            throw std::runtime_error("Generic exception");
        if (!anyPart)
        {
            maneuverPoint = FirstVertex(*part);
            anyPart = true;
        }
        WidenExtent(extent, envelope);
        shapes->AddShape(part);
    };
    if (first)
    {
        CMyUnkPtr<CDirShapeI> part;
        ExtractShapePart(buffer, first, begin.fraction * 100.0, 100.0, part);
        add(part);
    }
    // Elements strictly between the two ends go in uncut. From {2, 0.4} to {5, 0.3} the union gets
    // 40 to 100 percent of 2, all of 3 and 4, and 0 to 30 percent of 5.
    for (std::uint32_t k = begin.element + 1; k < last.element; ++k)
    {
        const CMyUnkPtr<CDirShapeI> whole = network.GetShapeValue(k, m_shapeAttribute);
        if (whole)
            add(whole);
    }
    const CMyUnkPtr<CDirShapeI> lastShape = network.GetShapeValue(last.element, m_shapeAttribute);
    if (lastShape)
    {
        CMyUnkPtr<CDirShapeI> part;
        ExtractShapePart(buffer, lastShape, 0.0, last.fraction * 100.0, part);
        add(part);
    }
    if (!anyPart)
        return false;
    shapeGetter = CMyUnkPtr<CGetDirectionShapeI>(shapes);
    return true;
}

// Fills angles from the first source that can supply them: recognition results, the fixed U-turn
// angle, then the route line. Fields that no source reaches keep their incoming values, and
// departure and arrival items touch none, so the caller has to initialise the structure.
void CDirOutput::GetManeuverAngles(CRouteItemI& item,
                                   const SPathPosition& begin,
                                   const SPathPosition& end,
                                   const SPathPosition& lastStart,
                                   CDistanceCalculatorI* distances,
                                   std::uint32_t elementCount,
                                   SManeuverAngles& angles)
{
    const std::uint32_t code = item.GetCode();
    if (code == kItemCodeDeparture || code == kItemCodeArrival)
        return;

    SRouteLineContext window;
    // The window starts as the whole route, which is enough for the azimuth in step 1. Step 3
    // narrows it before it measures turns.
    window.network = m_network.Get();
    window.shapeAttribute = m_shapeAttribute;
    window.distanceCalculator = distances;
    window.elementCount = elementCount;
    window.rangeStart = SPathPosition{0, 0.0};
    window.rangeEnd = SPathPosition{elementCount, 1.0};
    SPointF64 before;
    SPointF64 at;
    SPointF64 after;
    double value = 0.0;

    // 1. What the recognition measured.
    if (HasResultDouble(item, kRecAttrTurnAngle, value))
    {
        angles.turnAngle = value;
        angles.secondTurnAngle = 0.0;
        if (HasResultDouble(item, kRecAttrAzimuth, value))
        {
            angles.azimuth = value;
            return;
        }
        // The turn angle was measured but not the azimuth, so the azimuth comes from the route
        // line. If that fails too, control goes on to the steps below, which may replace the turn
        // angle.
        if (FindRoutePointAtDistance(window, begin, kPointAfterDistance, before, at, after) &&
            GetAzimuth(at, after, value, distances))
        {
            angles.azimuth = value;
            return;
        }
    }

    // 2. A U-turn turns back.
    if (code == kItemCodeUTurn)
    {
        angles.turnAngle = 180.0;
        angles.secondTurnAngle = 0.0;
        return;
    }

    // 3. The route line around the item's start, within the stretch since the last item.
    window.rangeStart = lastStart;
    window.rangeEnd = end;
    // Pulls the window's end back one element for a double turn, so the first angle is not
    // measured with points from the stretch after the second one. An end of {7, 0.5} becomes {6,
    // 0.5}.
    if (code == kItemCodeComplex && end.element > 0)
        window.rangeEnd = SPathPosition{end.element - 1, end.fraction};
    if (!FindRoutePointAtDistance(window, begin, kPointAfterDistance, before, at, after))
    {
        // With no points at the wanted distance, the next point after the start still gives a
        // direction but no turn, so only the azimuth is set.
        if (FindPointAfterPosition(window, begin, at, after) &&
            GetAzimuth(at, after, value, distances))
            angles.azimuth = value;
        return;
    }
    // The result is kept in a flag because value is reused for the vertex angle below.
    const bool hasAzimuth = GetAzimuth(at, after, value, distances);
    if (hasAzimuth)
        angles.azimuth = value;
    // An item that begins and ends at the same position has no stretch to turn into, so its turn
    // is zero whatever the line does there.
    if (IsSamePosition(begin, end))
    {
        angles.turnAngle = 0.0;
        angles.secondTurnAngle = 0.0;
    }
    else
    {
        // A turn angle is accepted only together with an azimuth; if either is missing the turn
        // angle is left as it was.
        if (!GetVertexAngle(before, at, after, value, distances) || !hasAzimuth)
        {
            angles.secondTurnAngle = 0.0;
            return;
        }
        angles.turnAngle = value;
    }
    if (code != kItemCodeComplex)
    {
        angles.secondTurnAngle = 0.0;
        return;
    }
    // The second turn of a double turn, one element on.
    window.rangeStart = begin;
    // The full end is restored and the window now starts at the item itself, so the second angle
    // cannot draw on the line before the first turn. For begin {4, 0.0} it is measured at {5,
    // 0.0}.
    window.rangeEnd = end;
    if (FindRoutePointAtDistance(window, SPathPosition{begin.element + 1, begin.fraction},
                                 kPointAfterDistance, before, at, after) &&
        GetVertexAngle(before, at, after, value, distances))
        angles.secondTurnAngle = value;
}

// Gives the direction of the straight line between two positions, regardless of how the route runs
// between them. False when either element has no shape.
bool CDirOutput::GetBearing(const SPathPosition& from,
                            const SPathPosition& to,
                            SPolylineBuffer& buffer,
                            double& bearing)
{
    auto pointAt = [&](const SPathPosition& position, SPointF64& point)
    {
        const CMyUnkPtr<CDirShapeI> shape =
            m_network->GetShapeValue(position.element, m_shapeAttribute);
        if (!shape)
            return false;
        GetShapePointAtFraction(buffer, *shape, position.fraction, point);
        return true;
    };
    SPointF64 p;
    SPointF64 q;
    if (!pointAt(from, p) || !pointAt(to, q))
        return false;
    // The project's compass bearing, with the east-west scale of a geographic network.
    return GetAzimuth(p, q, bearing, buffer.calculator.Get());
}

bool CDirOutput::GetGeneralBearing(CRouteItemI& item,
                                   const SPathPosition& begin,
                                   const SPathPosition& end,
                                   SPolylineBuffer& buffer,
                                   double& bearing)
{
    std::uint32_t road = 0;
    // The stored start road replaces begin only if its start lies before end. Road 6 with end {6,
    // 0.4} is used from {6, 0.0}; with end {6, 0.0} both points would coincide and have no
    // direction, so begin is used instead.
    if (FindUInt32Value(item, u"GENERAL_BEARING_START_ROAD", road) &&
        (road < end.element || (road == end.element && end.fraction > 0.0)))
        return GetBearing(SPathPosition{road, 0.0}, end, buffer, bearing);
    return GetBearing(begin, end, buffer, bearing);
}

// Picks the maneuver type from the item code. The two angles matter only for ramp, turn and
// double-turn items; the other codes have a fixed type or read a value from the item.
std::uint32_t CDirOutput::GetManeuverType(CRouteItemI& item,
                                          CPathI& path,
                                          double turnAngle,
                                          double secondTurnAngle)
{
    // The tokens' choice wins.
    std::uint32_t generated = 0;
    if (GetGeneratedValue(item, generated))
        return generated;

    switch (item.GetCode())
    {
    case kItemCodeRamp:
    {
        if (m_roadGroup && m_roadGroup->found != 0)
        {
            CDirectionsNetworkI& network = *m_roadGroup->network;
            const std::uint32_t index = m_roadGroup->index;
            SPathPosition position;
            item.GetPosition(position);
            const std::uint32_t count = path.GetElementCount();
            // The road group decides only when the ramp's own element has value 0. The nearest
            // nonzero values on both sides are then compared: 2, 0, [0], 1 has 2 behind and 1
            // ahead and gives a highway exit, while 1, [0], 2 gives a merge.
            if (position.element < count && network.GetIntValue(position.element, index) == 0)
            {
                std::int32_t behind = 0;
                // Counts down from the element before the ramp to element 0. The test comes before
                // the decrement, so the unsigned index is safe from wrapping inside the loop, and
                // at element 0 the body does not run and behind stays 0.
                for (std::uint32_t k = position.element; k-- > 0;)
                    if ((behind = network.GetIntValue(k, index)) != 0)
                        break;
                std::int32_t ahead = 0;
                for (std::uint32_t k = position.element + 1; k < count; ++k)
                    if ((ahead = network.GetIntValue(k, index)) != 0)
                        break;
                if (behind == 2 && ahead == 2)
                    return kManeuverHighwayChange;
                if (behind == 2)
                    return kManeuverHighwayExit;
                if (ahead == 2)
                    return kManeuverHighwayMerge;
            }
        }
        // Reached when there is no usable road group or neither side has value 2; the ramp is then
        // described like a plain turn.
        return ManeuverTypeFromTurnAngle(turnAngle);
    }
    case kItemCodeFerry:
        return kManeuverFerry;
    case kItemCodeStraight:
        return kManeuverStraight;
    case kItemCodeTurn:
        return ManeuverTypeFromTurnAngle(turnAngle);
    case kItemCodeRoundabout:
        return kManeuverRoundabout;
    case kItemCodeFerryEnd:
        return kManeuverEndOfFerry;
    case kItemCodeComplex:
    {
        const double first = NormalizeClosed(turnAngle);
        const double second = NormalizeClosed(secondTurnAngle);
        // Both angles need a clear side. The straight band is the one ManeuverTypeFromTurnAngle
        // uses, and exactly 180 is neither left nor right. Angles of -90 and 80 become 270 and 80
        // and give left then right.
        auto turns = [](double a) { return a > 15.0 && a < 345.0 && a != 180.0; };
        if (!turns(first) || !turns(second))
            return kManeuverUnknown;
        const bool left1 = first > 180.0;
        const bool left2 = second > 180.0;
        if (left1)
            return left2 ? kManeuverTurnLeftLeft : kManeuverTurnLeftRight;
        return left2 ? kManeuverTurnRightLeft : kManeuverTurnRightRight;
    }
    case kItemCodeEvent:
        return kManeuverUnknown;
    case kItemCodeDeparture:
        return kManeuverDepart;
    case kItemCodeArrival:
        return kManeuverStop;
    case kItemCodeFork:
    {
        std::uint32_t side = 0;
        if (!FindUInt32Value(item, u"FORK_SIDE", side))
            return kManeuverUnknown;
        switch (side)
        {
        case eCVTForkSideCenter:
            return kManeuverForkCenter;
        case eCVTForkSideLeft:
            return kManeuverForkLeft;
        case eCVTForkSideRight:
            return kManeuverForkRight;
        default:
            return kManeuverUnknown;
        }
    }
    case kItemCodeUTurn:
        return kManeuverUTurn;
    case kItemCodeSchedule:
        return kManeuverTripItem;
    case kItemCodeElevation:
    {
        std::uint32_t roadClass = 0;
        if (!HasResultInt(item, kRecAttrLevelRoadClass, roadClass))
            return kManeuverUnknown;
        switch (roadClass)
        {
        case 12:
            return kManeuverStairs;
        case 13:
            return kManeuverEscalator;
        case 14:
            return kManeuverElevator;
        case 15:
            return kManeuverPedestrianRamp;
        default:
            return kManeuverUnknown;
        }
    }
    case kItemCodePassage:
        return kManeuverPassage;
    default:
        return kManeuverUnknown;
    }
}

// Looks for the road name in the item's own field, then on the road where the maneuver ends, then
// on the road where the next item starts. The name object is set even if all of these are empty; a
// missing current item throws.
void CDirOutput::GetManeuverEndRoadName(CCurItemsCollectionI& items,
                                        std::uint32_t elementCount,
                                        CMyUnkPtr<CLngStringI>& name)
{
    const std::uint32_t current = items.GetCurrentIndex();
    CMyUnkPtr<CRouteItemI> item;
    if (!items.GetItem(current, item) || !item)
        throw std::runtime_error("Generic exception");

    CMyString text;
    CMyUnkPtr<CRDataType> value;
    // A string value in the configured field settles the name even when it is empty: the network
    // is asked only if the field is not configured, missing or of another type.
    if (!m_roadNameField.IsEmpty() && FindValue(*item, m_roadNameField.GetText(), value) &&
        value->GetTypeId() == kRDTypeString)
    {
        const char16_t* own = nullptr;
        static_cast<CRStringType*>(value.Get())->GetValue(own);
        text.Assign(own != nullptr ? own : u"");
    }
    else
    {
        SPathPosition position;
        item->GetPosition(position);
        std::uint32_t element = position.element;
        // The result is ignored on purpose: without the value, element keeps the item's own
        // position as the default.
        FindUInt32Value(*item, u"MANEUVER_END_ROAD", element);
        const char16_t* road = m_network->GetStringValue(element, m_roadNameAttribute);
        text.Assign(road != nullptr ? road : u"");
        if (text.IsEmpty())
        {
            SPathPosition next;
            if (!FindNextItemPosition(elementCount, items, current, next))
                throw std::runtime_error("Generic exception");
            // A next item on the same element as this one offers no further road, so the name
            // stays empty.
            if (next.element != position.element)
            {
                road = m_network->GetStringValue(next.element, m_roadNameAttribute);
                text.Assign(road != nullptr ? road : u"");
            }
        }
    }
    name = CMyUnkPtr<CLngStringI>(MakeMyUnk<CLngStringIm>(text.GetText()));
}

// Splits the stretch into a maneuver part, from begin to a middle position, and the segment after
// it, and records length, time and level values for them.
void CDirOutput::BuildNetworkInfo(const SPathPosition& begin,
                                  const SPathPosition& end,
                                  CRouteItemI& item,
                                  CMyUnkPtr<CDirNetworkInfoI>& info)
{
    CDirectionsNetworkI& network = *m_network;
    std::uint32_t middle = begin.element;
    std::uint32_t runEnd = 0;
    std::uint32_t guard = 0;
    // The run end becomes the middle only if it lies on an element before the end's. A missing
    // guard attribute counts as permission, just like 0 or 4.
    if (HasResultInt(item, kRecAttrRunEnd, runEnd) && runEnd < end.element &&
        (!HasResultInt(item, kRecAttrMiddleGuard, guard) || guard == 0 || guard == 4))
        middle = runEnd;

    SDirNetworkValues values;
    values.toElement = end.element;
    values.toPercent = end.fraction * 100.0;
    // Reports an end at the start of a later element as the end of the one before, as
    // BuildItemShape does: {9, 0.0} becomes element 8 at 100 percent. The sums below still use the
    // unchanged end.
    if (end.fraction == 0.0 && end.element != begin.element && end.element > 0)
    {
        values.toElement = end.element - 1;
        values.toPercent = 100.0;
    }
    // Without a separate run end the middle is begin itself, fraction included, so the whole
    // stretch counts as segment. With begin {3, 0.25}, run end 5 and end {8, 0.5}, the maneuver
    // part runs to {5, 0.0} and the segment from there to the end.
    const SPathPosition middlePosition =
        middle == begin.element ? begin : SPathPosition{middle, 0.0};
    values.maneuverSegmentMeters =
        SumAttributeBetweenPositions(network, m_lengthAttribute, begin, middlePosition) *
        kMetersPerMile;
    values.segmentMeters =
        SumAttributeBetweenPositions(network, m_lengthAttribute, middlePosition, end) *
        kMetersPerMile;
    if (m_timeFound != 0)
    {
        // Dividing by 60 gives minutes, so the time attribute has to count in seconds. Without a
        // time attribute both fields keep their defaults.
        values.maneuverSegmentMinutes =
            SumAttributeBetweenPositions(network, m_timeAttribute, begin, middlePosition) / 60.0;
        values.segmentMinutes =
            SumAttributeBetweenPositions(network, m_timeAttribute, middlePosition, end) / 60.0;
    }
    if (m_levelUsable != 0)
    {
        auto level = [&](std::uint32_t element, std::uint32_t& has, std::int32_t& number)
        {
            // A null level is recorded through the has flag, so that it can be told apart from a
            // real level 0.
            std::uint32_t isNull = 0;
            number = network.GetNullableIntValue(element, m_levelAttribute, isNull);
            has = isNull == 0 ? 1u : 0u;
        };
        level(begin.element, values.hasStartLevel, values.startLevel);
        level(middlePosition.element, values.hasMiddleLevel, values.middleLevel);
        level(end.element, values.hasEndLevel, values.endLevel);
    }
    values.fromElement = begin.element;
    values.fromPercent = begin.fraction * 100.0;
    values.middleElement = middle;
    info = CMyUnkPtr<CDirNetworkInfoI>(MakeMyUnk<CDirNetworkInfoImpl>(values));
}
