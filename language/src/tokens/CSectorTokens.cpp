/*
 * Chooses one of several sub-tokens by the sector an angle falls into. A shared set-up step turns
 * the none, any and range sectors of a token definition into tokens; one token class then looks up
 * the azimuth from the current item toward the next differing place, the other the turn angle at
 * the item. Without a usable azimuth the first gives the empty result, while the second falls back
 * to the any or none sector and can also write a maneuver type to the item.
 */
#include "tokens/CSectorTokens.h"

#include "config/CDirConfigTokenI.h"
#include "config/CNamesSetupI.h"
#include "core/Ensure.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRouteItemI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngGenerationContext.h"
#include "language/CLngTokenFactoryI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"
#include "route/ShapeCutting.h"
#include "tokens/CLngTokenResultCache.h"
#include "tokens/TokenItemAccess.h"

#include <utility>

using detail::ETokenFailure;

namespace
{

// Road group of an elevator element.
constexpr std::int32_t kElevatorRoadGroup = 14;
// The default arm of the geometric turn angle: 10 metres in miles.
constexpr double kDefaultTurnArm = 0.006215040397762586;

// The token of a sector's string; "Not implemented" when the string is unknown or does not
// compile.
CMyUnkPtr<CLngTokenI> SectorToken(const CMyUnkPtr<CDirConfigSectorI>& sector,
                                  CLngTokenFactoryI& factory)
{
    EnsureImplemented(static_cast<bool>(sector));
    const char16_t* id = sector->GetResource();
    CMyUnkPtr<CLngTokenI> token;
    // The order matters: HasToken is asked only with a non-null id, and GetToken only for a string
    // the factory has.
    EnsureImplemented(id != nullptr && factory.HasToken(id) && factory.GetToken(id, token));
    return token;
}

// False both for a missing sector and for one without a type; callers then leave the item's
// maneuver type alone.
bool SectorManeuverType(const CMyUnkPtr<CDirConfigSectorI>& sector, std::uint32_t& type)
{
    return sector && sector->GetManeuverType(type) != 0;
}

} // namespace

// Both owners call this in their constructors, before anything reads the cache, the sectors or the
// tokens. The none and any sectors are optional and leave m_none or m_any unset when absent, but a
// sector that is present must have a token that can be made.
void CSectorTokens::Init(const CMyUnkPtr<CDirConfigTokenI>& definition,
                         CLngTokenFactoryI& factory,
                         CMyUnkPtr<CLngTokenResultCache> cache)
{
    m_cache = std::move(cache);
    EnsureImplemented(definition && definition->GetSectors(m_sectors) != 0 && m_sectors);
    CMyUnkPtr<CDirConfigSectorI> sector;
    if (m_sectors->GetNoneSector(sector) != 0)
        m_none = SectorToken(sector, factory);
    if (m_sectors->GetAnySector(sector) != 0)
        m_any = SectorToken(sector, factory);
    const std::uint32_t count = m_sectors->GetCount();
    // The tokens keep the order of the sectors, so an index from FindSector can be handed straight
    // to RangeToken.
    m_ranges.SetSize(static_cast<std::int32_t>(count));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        m_sectors->GetItem(static_cast<std::int32_t>(i), sector);
        m_ranges[static_cast<std::int32_t>(i)] = SectorToken(sector, factory);
    }
}

CWorldPartToken::CWorldPartToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                 CMyUnkPtr<CDirectionsNetworkI> network,
                                 CNamesSetupI* namesSetup,
                                 CLngTokenFactoryI& factory,
                                 CMyUnkPtr<CLngTokenResultCache> cache)
    : m_network(std::move(network))
{
    m_sectors.Init(definition, factory, std::move(cache));
    // Init comes first and tests that the definition is set, which lets this line read it
    // directly.
    if (definition->GetType() != eTTSector || definition->GetFeedType() != eTFTAzimuth)
        detail::ThrowTokenFailure(ETokenFailure::UserError);
    EnsureImplemented(static_cast<bool>(m_network));
    if (m_network->FindAttribute(u"SHAPE", m_shape))
        m_shapeFound = 1;
    // Only the first names entry is asked for its direction field. Without a setup or a field name
    // the direction test in Generate is skipped.
    if (namesSetup != nullptr && namesSetup->GetCount() > 0)
        m_directionName = namesSetup->GetFieldName(0, eNamesFieldDirection);
    if (!m_directionName.IsEmpty() && m_network->FindAttribute(m_directionName, m_direction))
        m_directionFound = 1;
}

CWorldPartToken::~CWorldPartToken() = default;

// Finds two points on the route and speaks the sector of the bearing from one to the other. The
// start is the item's position or a recorded later road; the end is the next item's position,
// moved further along while it coincides with the start.
void CWorldPartToken::Generate(const CLngGenerationContext* context,
                               CMyUnkPtr<CLngTokenResultI>& result)
{
    CLngTokenResultCache& cache = m_sectors.Cache();
    if (m_shapeFound == 0)
    {
        cache.GetEmptyResult(result);
        return;
    }
    const SDirOutputRecord& record = detail::OutputRecordOf(context, ETokenFailure::NotImplemented);
    if (record.items->GetCurrentIndex() >= record.items->GetCount())
        detail::ThrowTokenFailure(ETokenFailure::NotImplemented);
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t k = 0;
    detail::ReadCurrentItem(record, ETokenFailure::GenericException, item, k);
    SPathPosition start;
    item->GetPosition(start);

    if (m_directionFound != 0)
    {
        // Preset to the item's own element, which stands when no MANEUVER_END_ROAD is recorded. A
        // direction text on the chosen element makes this token say nothing.
        std::uint32_t element = start.element;
        detail::GetItemUInt32(*item, u"MANEUVER_END_ROAD", element);
        const char16_t* direction = m_network->GetStringValue(element, m_direction);
        if (direction != nullptr && direction[0] != 0)
        {
            cache.GetEmptyResult(result);
            return;
        }
    }

    const SPathPosition next = detail::NextItemPosition(record, k);
    std::uint32_t bearingStart = 0;
    // The recorded road is taken only if it lies before the next item. With next at the start of
    // element 12, road 9 is used and road 12 is not, as the bearing would then have no length.
    if (detail::GetItemUInt32(*item, u"GENERAL_BEARING_START_ROAD", bearingStart) &&
        SPathPosition(bearingStart, 0.0) < next)
        start = SPathPosition(bearingStart, 0.0);

    SPointF64 end = detail::GetRoutePointAtPosition(record, *m_network, m_shape, next);
    const SPointF64 from = detail::GetRoutePointAtPosition(record, *m_network, m_shape, start);
    // A maneuver at the item's own place (a departure onto a ramp or a roundabout) would leave
    // no bearing: the first later item elsewhere, else the route's end, gives it.
    const std::uint32_t count = record.items->GetCount();
    // Points are compared exactly, and the search stops at the first later item whose point
    // differs from the start. Event items are passed over and cannot set the end.
    for (std::uint32_t j = k + 1; j < count && end.x == from.x && end.y == from.y; ++j)
    {
        CMyUnkPtr<CRouteItemI> later;
        if (!record.items->GetItem(j, later) || !later || later->GetKind() == kRouteItemEvent)
            continue;
        SPathPosition at;
        later->GetPosition(at);
        end = detail::GetRoutePointAtPosition(record, *m_network, m_shape, at);
        // Steps here told with the turn where they end: the bearing along them, toward where
        // they end, not toward the next item beyond that turn.
        std::uint32_t endRoad = 0;
        // This applies only to an item still at the start point, with a non-zero elevation and an
        // end road beyond its own element but inside the path. If end moves away from the start
        // here, the loop condition ends the search; otherwise the next item is tried.
        CMyUnkPtr<CRecognitionDataI> data;
        std::uint32_t elevation = 0;
        if (end.x == from.x && end.y == from.y && later->GetResultData(data) && data &&
            data->GetInt(kRecAttrElevation, elevation) && elevation != 0 &&
            detail::GetItemUInt32(*later, u"MANEUVER_END_ROAD", endRoad) && endRoad > at.element &&
            endRoad < record.path->GetElementCount())
            end = detail::GetRoutePointAtPosition(record, *m_network, m_shape,
                                                  SPathPosition(endRoad, 0.0));
    }
    // When no later item helped, the far end of the last element is used. The count is tested
    // because 0 - 1 would wrap around to a huge element number.
    if (end.x == from.x && end.y == from.y && record.path->GetElementCount() != 0)
        end = detail::GetRoutePointAtPosition(
            record, *m_network, m_shape, SPathPosition(record.path->GetElementCount() - 1, 1.0));
    // The bearing at the ground's scale, through the calculator the record measures shapes with.
    CDistanceCalculatorI* calculator =
        record.shapeBuffer != nullptr ? record.shapeBuffer->calculator.Get() : nullptr;
    double bearing = 0.0;
    // index has a meaning only after FindSector succeeds, so it is checked last. Coinciding
    // points, a bearing in no sector and an index out of range end alike in the empty result.
    std::uint32_t index = 0;
    if (!GetAzimuth(from, end, bearing, calculator) ||
        m_sectors.Sectors()->FindSector(bearing, index) == 0 ||
        index >= m_sectors.Sectors()->GetCount())
    {
        cache.GetEmptyResult(result);
        return;
    }
    detail::GenerateSubToken(m_sectors.RangeToken(index), context, cache, result);
}

CTurnActionToken::CTurnActionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                   CMyUnkPtr<CDirectionsNetworkI> network,
                                   CLngTokenFactoryI& factory,
                                   CMyUnkPtr<CLngTokenResultCache> cache)
    : m_network(std::move(network))
{
    // Tested here because the type is read before Init, which makes the same test, has run.
    EnsureImplemented(static_cast<bool>(definition));
    if (definition->GetType() != eTTSector || definition->GetFeedType() != eTFTTurnAngle)
        detail::ThrowTokenFailure(ETokenFailure::UserError);
    m_sectors.Init(definition, factory, std::move(cache));
    // The tables are required since they also serve as the distance calculator for the geometric
    // angle in ComputeTurnAngle.
    if (!m_network || !m_network->GetTables(m_tables) || !m_tables)
        detail::ThrowTokenFailure(ETokenFailure::UserError);
    // Neither attribute is required: without ROADGROUP the elevator case is skipped, and without
    // SHAPE there is no geometric angle.
    if (m_network->FindAttribute(u"ROADGROUP", m_roadGroup))
        m_roadGroupFound = 1;
    else
        m_roadGroup = 0xFFFFFFFFu;
    if (m_network->FindAttribute(u"SHAPE", m_shape))
        m_shapeFound = 1;
}

CTurnActionToken::~CTurnActionToken() = default;

// An angle inside a range sector speaks that sector's token, and an angle outside them speaks the
// any token. With no angle at all it is the any token too, or the none token when the item and the
// next position share a point. The item's maneuver type is written only when there is an angle.
void CTurnActionToken::Generate(const CLngGenerationContext* context,
                                CMyUnkPtr<CLngTokenResultI>& result)
{
    const SDirOutputRecord& record = detail::OutputRecordOf(context, ETokenFailure::UserError);
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t k = 0;
    detail::ReadCurrentItem(record, ETokenFailure::UserError, item, k);
    CLngTokenResultCache& cache = m_sectors.Cache();
    CDirConfigSectorsI& sectors = *m_sectors.Sectors();

    double angle = 0.0;
    if (!ComputeTurnAngle(context, record, *item, k, angle))
    {
        const CMyUnkPtr<CLngTokenI>* chosen = &m_sectors.AnyToken();
        // Without shapes the two places cannot be compared, so the any token stays chosen.
        if (m_shapeFound != 0)
        {
            SPathPosition position;
            item->GetPosition(position);
            const SPathPosition next = detail::NextItemPosition(record, k);
            const SPointF64 at =
                detail::GetRoutePointAtPosition(record, *m_network, m_shape, position);
            const SPointF64 end =
                detail::GetRoutePointAtPosition(record, *m_network, m_shape, next);
            if (at.x == end.x && at.y == end.y)
                chosen = &m_sectors.NoneToken();
        }
        detail::GenerateSubToken(*chosen, context, cache, result);
        return;
    }

    std::uint32_t index = 0;
    std::uint32_t type = 0;
    if (sectors.FindSector(angle, index) != 0 && index < sectors.GetCount())
    {
        CMyUnkPtr<CDirConfigSectorI> sector;
        sectors.GetItem(static_cast<std::int32_t>(index), sector);
        // The type goes onto the item before the sub-token is generated.
        if (SectorManeuverType(sector, type))
            detail::SetGeneratedManeuverType(*item, type);
        detail::GenerateSubToken(m_sectors.RangeToken(index), context, cache, result);
        return;
    }
    // The sector is fetched again because Init kept only its token, and the maneuver type is read
    // from the sector itself.
    CMyUnkPtr<CDirConfigSectorI> any;
    if (sectors.GetAnySector(any) != 0 && SectorManeuverType(any, type))
        detail::SetGeneratedManeuverType(*item, type);
    detail::GenerateSubToken(m_sectors.AnyToken(), context, cache, result);
}

// Tries three sources in order and stops at the first that answers: the recognized angle, 0 when
// the element before the item is an elevator, and the angle between a point behind and a point
// ahead on the route line. After false, angle has no meaning and Generate does not use it.
bool CTurnActionToken::ComputeTurnAngle(const CLngGenerationContext* context,
                                        const SDirOutputRecord& record,
                                        CRouteItemI& item,
                                        std::uint32_t k,
                                        double& angle)
{
    const std::uint32_t count = record.path->GetElementCount();
    SPathPosition position;
    item.GetPosition(position);
    const SPathPosition next = detail::NextItemPosition(record, k);

    // The recognized angle. Missing optional data (no data, a custom part without the angle) is
    // no angle: the geometry below decides.
    CMyUnkPtr<CRecognitionDataI> data;
    // Makes a set pointer mean that the data was read; the threshold further down depends on that
    // as well.
    if (!item.GetResultData(data))
        data.Release();
    if (data)
    {
        // A custom origin, which a COriginPositionToken around this token can set, takes the angle
        // of the part it names; otherwise the item's own angle is read.
        const SOriginSetting& origin = context->originSetting;
        const bool found = origin.originSet == 1 && origin.originKind == eCustom
                               ? data->GetDoubleOf(origin.customPart, kRecAttrTurnAngle, angle)
                               : data->GetDouble(kRecAttrTurnAngle, angle);
        if (found)
            return true;
    }

    // Leaving an elevator is going straight on.
    if (m_roadGroupFound != 0 && position.element != 0 &&
        m_network->GetIntValue(position.element - 1, m_roadGroup) == kElevatorRoadGroup)
    {
        // The condition rules out element 0 first: it has no element before it, and
        // position.element - 1 would wrap around.
        angle = 0.0;
        return true;
    }

    if (m_shapeFound == 0)
        return false;
    // The backward arm reaches no further back than the last item on another element.
    SPathPosition bound = position;
    // With items 5 and 4 on element 20 and item 3 on element 17, k = 5 ends with bound at item 3's
    // position. If no earlier item is on another element, bound ends at item 0's position; for k =
    // 0 it stays at the item itself.
    for (std::uint32_t walk = k; walk > 0 && bound.element == position.element;)
    {
        --walk;
        CMyUnkPtr<CRouteItemI> earlier;
        detail::ReadItemAt(record, walk, ETokenFailure::UserError, earlier);
        earlier->GetPosition(bound);
    }
    double arm = kDefaultTurnArm;
    // Recognition data may carry its own threshold. The default is assigned again so that nothing
    // depends on what a failed GetDouble leaves in arm.
    if (data && !data->GetDouble(kRecAttrClosePointsThreshold, arm))
        arm = kDefaultTurnArm;

    SRouteLineContext line;
    line.network = m_network.Get();
    line.shapeAttribute = m_shape;
    line.distanceCalculator = m_tables.Get();
    line.elementCount = count;
    // Confines the line to the stretch between bound and the next item, so the arms are not
    // measured across neighbouring items.
    line.rangeStart = bound;
    line.rangeEnd = next;
    SPointF64 back{};
    SPointF64 at{};
    SPointF64 ahead{};
    // The search must succeed first, since it fills the three points that the vertex angle is
    // computed from; a failure of either means no angle.
    return FindRoutePointAtDistance(line, position, arm, back, at, ahead) &&
           GetVertexAngle(back, at, ahead, angle, m_tables.Get());
}
