// The door-transition and elevation recognizers and their factories.

#include "generator/PassageRecognizers.h"

#include "config/CDirConfigFactsI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyString.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/ManeuverRecognizers.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/Recognizers.h"
#include "route/CDirShapeI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

namespace
{
// Stands for an attribute the network does not have. IsInside, CourseOf and IsApproach test for it
// before they use an index, so a recognizer can run without an optional attribute.
constexpr std::uint32_t kNoAttribute = 0xFFFFFFFFu;

// Road groups of the level-change runs.
constexpr std::int32_t kRoadGroupTurningArc = 11;
// Lower end of the range that IsLevelChange accepts. The test is a range from here to
// kRoadGroupPedestrianRamp, so 13, which has no constant here, counts as a level change too.
constexpr std::int32_t kRoadGroupStairs = 12;
constexpr std::int32_t kRoadGroupElevator = 14;
constexpr std::int32_t kRoadGroupPedestrianRamp = 15;

// The least turn (degrees either way) into a piece of way that makes it an approach to a run: a
// walker's turn.
constexpr double kApproachTurn = 30.0;

// The distance ahead at which the azimuth into a run is measured: 1 m in miles.
constexpr double kAzimuthDistance = 1.0 / 1609.0;

// Treats a null text and an empty one alike, as "no value".
bool IsNonEmpty(const char16_t* text) { return text != nullptr && text[0] != 0; }
} // namespace

// ---- door transition ----

CDoorTransitionRecognizer::CDoorTransitionRecognizer(std::uint32_t recognizerId,
                                                     CMyUnkPtr<CDirectionsNetworkI> network,
                                                     std::uint32_t nameAttribute,
                                                     std::uint32_t buildingAttribute)
    : m_recognizerId(recognizerId), m_network(std::move(network)), m_nameAttribute(nameAttribute),
      m_buildingAttribute(buildingAttribute)
{
}

CDoorTransitionRecognizer::~CDoorTransitionRecognizer() = default;

// An element is inside when its building attribute holds text. Without that attribute each element
// counts as outside, so Recognize never sees a change and reports eDTTPass for each door.
bool CDoorTransitionRecognizer::IsInside(std::uint32_t element) const
{
    if (m_buildingAttribute == kNoAttribute)
        return false;
    return IsNonEmpty(m_network->GetStringValue(element, m_buildingAttribute));
}

// Takes index as a boundary between elements. Below the element count it looks at the start
// junction of element index; at the count it looks at the end junction of the last element. With 3
// elements, index 2 tests the start of element 2 and index 3 the end of element 2. A junction is a
// door when its name attribute holds text.
bool CDoorTransitionRecognizer::Recognize(std::uint32_t index,
                                          CMyUnkPtr<CRecognitionResultCollI>& results)
{
    const std::uint32_t n = GetElementCount();
    const bool atStart = n != 0 && index < n;
    // An empty path has no boundary to test, and index - 1 below would wrap around at 0.
    if (!atStart && index == 0)
        return false;
    const std::uint32_t e = atStart ? index : index - 1;
    CMyUnkPtr<CPathElementI> element;
    if (!GetPath() || !GetPath()->GetElement(e, element) || !element)
        return false;
    // A junction lies here only if the element begins at exactly 0 or ends at exactly 100. A route
    // that starts partway along its first element, say at 35, has no door at that place.
    if (atStart ? element->GetFromPosition() != 0.0 : element->GetToPosition() != 100.0)
        return false;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    m_network->GetEdgeJunctions(e, from, to);
    const std::uint32_t node = atStart ? from : to;
    if (!IsNonEmpty(m_network->GetStringValue(node, m_nameAttribute)))
        return false;
    // A door at the start of a route part's first element is also where the route part begins;
    // the door at the end of the route is no change of part.
    const bool stopChange = atStart && e > 0 && GetStopIndexOf(e - 1) != GetStopIndexOf(e);
    // Entering and leaving are told by comparing the elements on both sides of the door. The first
    // boundary and the route's end have only one side, so a door there stays eDTTPass, as does one
    // with both sides inside or both outside.
    std::uint32_t kind = eDTTPass;
    if (atStart && e > 0)
    {
        const bool before = IsInside(e - 1);
        const bool after = IsInside(e);
        if (!before && after)
            kind = eDTTEnter;
        else if (before && !after)
            kind = eDTTExit;
    }
    // At a change of part the door is reported twice: first for the part that ends, with the kind
    // found above, then for the part that begins, as a plain pass. If element e - 1 has stop index
    // 1, the results carry 1 and 2.
    const std::uint32_t stopIndex = stopChange ? GetStopIndexOf(e - 1) : GetStopIndexOf(e);

    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    Emit(*coll, index, kind, node, stopIndex);
    if (stopChange)
        Emit(*coll, index, eDTTPass, node, stopIndex + 1);
    results = coll;
    return true;
}

// Adds one result whose begin and end are the same position, since a door is a point and not a
// stretch.
void CDoorTransitionRecognizer::Emit(CRecognitionResultColl& results,
                                     std::uint32_t index,
                                     std::uint32_t kind,
                                     std::uint32_t node,
                                     std::uint32_t stopIndex) const
{
    const std::uint32_t n = GetElementCount();
    const SPathPosition position = GetIndexPosition(index);
    const std::uint32_t p = position.element;
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrDoorAction, kind);
    data->SetDouble(kRecAttrDoorJunction, node);
    // The second case is the route's end, which GetIndexPosition gives as the last element with
    // fraction 1.0. With 5 elements, index 5 becomes element 4 at 1.0 and is flagged by it, while
    // index 4 becomes element 4 at 0.0 and is not.
    const bool lastRoad = (p + 1 < n && GetStopIndexOf(p) != 0 && GetStopIndexOf(p + 1) != 0) ||
                          (p + 1 == n && position.fraction == 1.0);
    if (lastRoad)
        data->SetDouble(kRecAttrLastRoad, 1.0);
    AddResult(results, m_recognizerId, position, position, stopIndex, data);
}

CMyUnkPtr<CRecognizerI> MakeDoorTransitionRecognizer(std::uint32_t number,
                                                     const CMyUnkPtr<CNamesSetupI>& namesSetup,
                                                     CDirConfigRecognizerI& configuration,
                                                     const CMyUnkPtr<CDirectionsNetworkI>& network,
                                                     CMyString& why)
{
    // The building parameter must be present in the configuration, and its absence throws. A
    // missing road-name field only leaves the recognizer out, with a reason.
    const char16_t* building = nullptr;
    if (configuration.GetParam(eRPBuildingNameAttribute, building) == 0 || building == nullptr)
        ThrowNotImplemented();
    std::uint32_t name = kNoAttribute;
    if (!namesSetup || namesSetup->GetCount() == 0 || !network ||
        !network->FindAttribute(namesSetup->GetFieldName(0, 0).GetText(), name))
    {
        why = u"the network has no road-name field";
        return nullptr;
    }
    // A network without the building attribute is accepted: doors are still found, but none is
    // told as entering or leaving. The value is set again on failure so that it does not depend on
    // what the lookup left in it.
    std::uint32_t buildingAttribute = kNoAttribute;
    if (!network->FindAttribute(building, buildingAttribute))
        buildingAttribute = kNoAttribute;
    return MakeMyUnk<CDoorTransitionRecognizer>(number, network, name, buildingAttribute);
}

// ---- elevation ----

CElevationRecognizer::CElevationRecognizer(std::uint32_t recognizerId,
                                           const SRoadGroupRef& roadGroups,
                                           const STurnAngleState& turns,
                                           std::uint32_t shapeAttribute,
                                           std::uint32_t lengthAttribute,
                                           double approach,
                                           std::uint32_t origin)
    : m_recognizerId(recognizerId), m_roadGroups(roadGroups), m_turns(turns),
      m_shapeAttribute(shapeAttribute), m_lengthAttribute(lengthAttribute), m_approach(approach),
      m_origin(origin)
{
}

CElevationRecognizer::~CElevationRecognizer() = default;

// Clears the end of the last run as well, or a run found on an earlier path would make Recognize
// skip elements of the new one.
void CElevationRecognizer::Init(const CMyUnkPtr<CPathI>& path)
{
    CRecognizerBase::Init(path);
    m_lastIndex = 0;
}

std::int32_t CElevationRecognizer::RoadGroupOf(std::uint32_t element) const
{
    return m_roadGroups.network->GetIntValue(element, m_roadGroups.index);
}

// Compares the height of the first point of element first with that of the last point of element
// last, so only the net change counts: from 3.0 to 6.0 is eECUp, and a climb followed by an equal
// descent gives 0. It also gives 0 when the shapes are missing, empty or without values.
std::uint32_t CElevationRecognizer::CourseOf(std::uint32_t first, std::uint32_t last) const
{
    if (m_shapeAttribute == kNoAttribute)
        return 0;
    const CMyUnkPtr<CDirShapeI> start =
        m_roadGroups.network->GetShapeValue(first, m_shapeAttribute);
    const CMyUnkPtr<CDirShapeI> end = m_roadGroups.network->GetShapeValue(last, m_shapeAttribute);
    if (!start || !end || !start->HasValues() || !end->HasValues() || start->IsEmpty() ||
        end->IsEmpty())
        return 0;
    std::uint32_t count = 0;
    Ensure(end->QueryPointCount(count));
    double z1 = 0.0;
    double z2 = 0.0;
    // The count is tested first because count - 1 would wrap around at 0.
    if (count == 0 || !start->QueryValues(0, 1, &z1) || !end->QueryValues(count - 1, 1, &z2))
        return 0;
    if (z2 - z1 > 0.0)
        return eECUp;
    if (z2 - z1 < 0.0)
        return eECDown;
    return 0;
}

bool CElevationRecognizer::IsLevelChange(std::int32_t group) noexcept
{
    return group >= kRoadGroupStairs && group <= kRoadGroupPedestrianRamp;
}

// Tells whether a short piece of way leads into a level change and so belongs to its result. It
// needs an element before it for the turn and one after it for the run, so the first and last
// elements never qualify.
bool CElevationRecognizer::IsApproach(std::uint32_t index) const
{
    if (m_approach <= 0.0 || m_lengthAttribute == kNoAttribute || index == 0 ||
        index + 1 >= GetElementCount())
        return false;
    // The piece itself must be neither an arc nor part of a run, the next element must begin a
    // run, and its length may be at most m_approach.
    const std::int32_t group = RoadGroupOf(index);
    if (group == kRoadGroupTurningArc || IsLevelChange(group) ||
        !IsLevelChange(RoadGroupOf(index + 1)) ||
        m_roadGroups.network->GetDoubleValue(index, m_lengthAttribute) > m_approach)
        return false;
    // Only where the route turns off its way onto the piece: a piece of the street walked along,
    // or a landing walked straight across between two flights, stays a piece of the way; a
    // landing turned onto is the approach to the next flight.
    double angle = 0.0;
    // Angles go round to 360, so the test accepts 30 to 330: 90 and 270 pass, while 20 and 345 are
    // too close to straight on.
    return GetTurnAngleBetween(m_turns, index - 1, index, angle) && angle >= kApproachTurn &&
           angle <= 360.0 - kApproachTurn;
}

// Finds a run of level-change elements of one road group that starts at index, or just after an
// arc or approach at index, and reports it as a single result. It relies on being asked with
// rising indexes, as m_lastIndex holds the end of the last run. For groups 11, 12, 12, 14, index 0
// takes elements 0 to 2, indexes 1 and 2 are skipped, and index 3 starts a run of its own.
bool CElevationRecognizer::Recognize(std::uint32_t index,
                                     CMyUnkPtr<CRecognitionResultCollI>& results)
{
    const std::uint32_t n = GetElementCount();
    // Only the elements inside the last run are skipped: the element after it may begin
    // another run or be the turning arc into one.
    if (index >= n || (index > 0 && index < m_lastIndex))
        return false;
    const bool arc = RoadGroupOf(index) == kRoadGroupTurningArc;
    const bool approach = !arc && IsApproach(index);
    std::uint32_t k = arc || approach ? index + 1 : index;
    std::int32_t cls = -1;
    bool found = false;
    while (k < n)
    {
        // A change of road group ends the run, so stairs that lead straight to an elevator give
        // two results.
        const std::int32_t c = RoadGroupOf(k);
        if (!IsLevelChange(c) || (cls != -1 && c != cls))
            break;
        found = true;
        cls = c;
        ++k;
    }
    // k is still 0 when index 0 starts no run, and k - 1 would wrap around.
    const std::uint32_t last = k == 0 ? 0 : k - 1;
    if (found)
    {
        double angle = 0.0;
        double azimuth = 0.0;
        // An elevator that is not reached through an arc keeps 0 for both turn and azimuth, even
        // when an approach leads to it.
        if (arc || cls != kRoadGroupElevator)
        {
            // Through an arc, the turn from before it onto the run; over an approach, the turn
            // into the approach.
            const std::uint32_t next = arc ? index + 1 : index;
            if (index > 0 && next < n)
            {
                if (!GetTurnAngleBetween(m_turns, index - 1, next, angle))
                    angle = 0.0;
                GetAzimuthAtDistance(m_turns, index, kAzimuthDistance, GetPath(), azimuth);
            }
        }
        // The height is taken from index, so an arc or approach before the run counts towards the
        // course.
        const std::uint32_t course = CourseOf(index, last);
        CMyUnkPtr<CRecognitionResultColl> coll;
        GetResultColl(coll);
        CMyUnkPtr<CRecognitionDataEditI> data;
        if (m_origin == kRecognitionOwnPart)
            data = MakeMyUnk<CRecognitionData>();
        else
        {
            data = MakeMyUnk<CRecognitionDataEx>();
            // Where the run begins and ends (the route's end when it ends there), and the turn
            // there onto the element after it.
            data->SetDoubleOf(m_origin, kRecAttrOriginBegin, arc || approach ? index + 1 : index);
            // k is one past the run. With an approach at 4 and stairs at 5 and 6, the begin is 5,
            // this end is 7 and the destination set below is 6.
            data->SetDoubleOf(m_origin, kRecAttrManeuverEnd, k);
            double end = 0.0;
            if (k < n && GetTurnAngleBetween(m_turns, last, k, end))
                data->SetDoubleOf(m_origin, kRecAttrTurnAngle, end);
        }
        data->SetDouble(kRecAttrTurnAngle, angle);
        data->SetDouble(kRecAttrAzimuth, azimuth);
        data->SetDouble(kRecAttrLevelRoadClass, cls);
        data->SetDouble(kRecAttrDestination, last);
        data->SetDouble(kRecAttrElevation, 1.0);
        if (course != 0)
            data->SetDouble(kRecAttrElevationCourse, course);
        // The result sits at index, which is the arc or approach where there is one, and not the
        // first element of the run.
        const SPathPosition position = GetIndexPosition(index);
        AddRecognitionResult(*coll, m_recognizerId, position, position, GetStopIndexOf(index),
                             CMyUnkPtr<CRecognitionDataI>(data));
        results = coll;
    }
    // Set even when nothing was found. k is then at most index + 1, so the next index is still
    // looked at.
    m_lastIndex = k;
    return found;
}

// ROADGROUP and the turn-angle attributes are required. SHAPE is optional and costs only the
// course. LENGTH is required only when a distance threshold above 0 is configured.
CMyUnkPtr<CRecognizerI> MakeElevationRecognizer(std::uint32_t number,
                                                CDirConfigRecognizerI& configuration,
                                                const CMyUnkPtr<CDirectionsNetworkI>& network,
                                                const CMyUnkPtr<CIdentifiersCache>& originIds,
                                                CMyString& why)
{
    SRoadGroupRef roadGroups;
    if (!network || !InitRoadGroupHelper(roadGroups, network))
    {
        why = u"the network has no ROADGROUP";
        return nullptr;
    }
    STurnAngleState turns;
    if (!InitTurnAngleHelper(turns, network))
    {
        why = u"the network has no TURNANGLE, SHAPE or distance measure";
        return nullptr;
    }
    std::uint32_t shape = kNoAttribute;
    if (!network->FindAttribute(u"SHAPE", shape))
        shape = kNoAttribute;
    // Without the parameter the threshold is 0, which switches approaches off in IsApproach.
    const double approach = GetRecognizerNumber(configuration, eRPDistanceThreshold, 0.0);
    std::uint32_t length = kNoAttribute;
    if (approach > 0.0 && !network->FindAttribute(u"LENGTH", length))
    {
        why = u"the network has no LENGTH";
        return nullptr;
    }
    const std::uint32_t origin = GetRecognizerOrigin(configuration, originIds);
    return MakeMyUnk<CElevationRecognizer>(number, roadGroups, turns, shape, length, approach,
                                           origin);
}
