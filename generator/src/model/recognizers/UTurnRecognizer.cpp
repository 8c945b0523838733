// The U-turn recognizer: direct, connection and parallel U-turns, the street-name helper and the
// point-between test of the direct form.

#include "generator/UTurnRecognizer.h"

#include "config/CDirConfigFactsI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "generator/CFactsAccessI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "route/CDirectionsNetworkI.h"
#include "route/ElementEvaluators.h"
#include "route/RouteMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr std::uint32_t kNoAttribute = 0xFFFFFFFFu;
// Road groups a connection search treats specially.
constexpr std::int32_t kRoadGroupRamp = 0;
constexpr std::int32_t kRoadGroupRoundabout = 4;
// Connection search modes.
constexpr std::uint32_t kModeOrdinary = 0;
constexpr std::uint32_t kModeRamp = 1;
constexpr std::uint32_t kModeRoundabout = 2;
// How far back and ahead the direct form looks: 10 m in miles.
constexpr double kDirectDistance = 10.0 / 1609.0;
// How near the points back and ahead of a direct U-turn lie when the route retraces its line:
// 0.5 m in miles.
constexpr double kRetraceDistance = 0.5 / 1609.0;
constexpr double kTiny = 1e-8;
constexpr double kCollinearBand = 0.3141592653589793;

// Differences of up to 1e-8 count as zero, so that rounding in the coordinates does not decide the
// sign tests in IsPointBetween.
double Snap(double value) { return std::fabs(value) <= kTiny ? 0.0 : value; }

bool BothNegative(double a, double b) { return a < 0.0 && b < 0.0; }
bool BothPositive(double a, double b) { return a > 0.0 && b > 0.0; }
} // namespace

// ---- street names ----

bool CStreetNameHlp::Init(const CMyUnkPtr<CDirectionsNetworkI>& network,
                          const CMyUnkPtr<CNamesSetupI>& namesSetup)
{
    m_network = network;
    // Readiness is withdrawn first, so a second Init that fails does not leave the helper ready
    // with the attribute of the earlier network.
    m_ready = 0;
    Clear();
    if (network && namesSetup && namesSetup->GetCount() > 0 &&
        network->FindAttribute(namesSetup->GetFieldName(0, 1).GetText(), m_attribute))
        m_ready = 1;
    return IsReady();
}

// Empties the cache of one name. The names kept under an answers stamp stay, since GetName drops
// those itself when the stamp changes.
void CStreetNameHlp::Clear() noexcept
{
    m_cacheValid = 0;
    m_cacheElement = 0;
    m_cacheText.Empty();
}

// Answers from a table of all names read so far if the network gives a nonzero stamp, and
// otherwise from a cache of the last name. The reference holds until the next call, which can move
// the table or overwrite the cache, so a caller that needs two names copies the first.
const CMyString& CStreetNameHlp::GetName(std::uint32_t element)
{
    const std::uint64_t stamp = m_network->GetAnswersStamp();
    if (stamp != 0)
    {
        // Another stamp means that the kept names belong to earlier answers, so the texts and the
        // flags that mark them as read are dropped together.
        if (stamp != m_keptStamp)
        {
            m_kept.clear();
            m_known.clear();
            m_keptStamp = stamp;
        }
        if (element >= m_known.size())
        {
            // Room for twice as many: the elements are mostly asked in order, one further each
            // time, and each growth by one would be a call of its own.
            const std::size_t size =
                std::max(static_cast<std::size_t>(element) + 1, 2 * m_known.size());
            m_known.resize(size, 0);
            m_kept.resize(size);
        }
        // The flag, not the text, tells whether a name was read, since an element without a name
        // has an empty text that should be kept as well.
        if (m_known[element] == 0)
        {
            m_kept[element].Assign(m_network->GetStringValue(element, m_attribute));
            m_known[element] = 1;
        }
        return m_kept[element];
    }
    if (m_cacheValid == 0 || m_cacheElement != element)
    {
        m_cacheText.Assign(m_network->GetStringValue(element, m_attribute));
        m_cacheElement = element;
        m_cacheValid = 1;
    }
    return m_cacheText;
}

bool CStreetNameHlp::IsSameName(std::uint32_t a, std::uint32_t b)
{
    if (a == b)
        return true;
    // The names are read whole from the network's texts (no NUL inside): texts of other
    // lengths differ.
    const CMyString first = GetName(a);
    // The first name was copied because this call may overwrite or move the storage behind it; the
    // second can stay a reference, as no further name is read.
    const CMyString& second = GetName(b);
    const std::uint32_t n = first.GetUnitLength();
    // The lengths are compared first, so that memcmp does not read past the shorter text. It
    // counts bytes, hence the factor of the character size.
    return n == second.GetUnitLength() &&
           std::memcmp(first.GetText(), second.GetText(), n * sizeof(char16_t)) == 0;
}

// IsSameName treats two empty names as equal, so a caller for whom a shared name must really exist
// needs this test in addition.
bool CStreetNameHlp::AreUnnamed(std::uint32_t a, std::uint32_t b)
{
    if (!GetName(a).IsEmpty())
        return false;
    return a == b || GetName(b).IsEmpty();
}

// ---- point between ----

bool IsPointBetween(const SPointF64& a, const SPointF64& b, const SPointF64& c)
{
    // The function tells whether a lies between b and c, and both differences are taken from a. On
    // an axis where a lies between them the signs are opposite: a at 2, b at 1 and c at 5 give 1
    // and -3.
    const double dx1 = Snap(a.x - b.x);
    const double dx2 = Snap(a.x - c.x);
    const double dy1 = Snap(a.y - b.y);
    const double dy2 = Snap(a.y - c.y);
    // On a vertical or horizontal line the order along the other axis decides.
    if (dx1 == 0.0 && dx2 == 0.0)
        return !BothNegative(dy1, dy2) && !BothPositive(dy1, dy2);
    if (dy1 == 0.0 && dy2 == 0.0)
        return !BothNegative(dx1, dx2) && !BothPositive(dx1, dx2);
    // Equal signs on either axis put b and c on the same side of a, which rules out a position
    // between them before any slope is compared.
    if (BothNegative(dx1, dx2) || BothPositive(dx1, dx2) || BothNegative(dy1, dy2) ||
        BothPositive(dy1, dy2))
        return false;
    // Compares the slopes from a to b and from a to c without dividing. The signs are known to be
    // compatible here, so absolute values are enough: differences (-1, -1) and (2, 2) give 2 - 2 =
    // 0, which is one line.
    const double cross = std::fabs(dy2 * dx1) - std::fabs(dy1 * dx2);
    if (cross == 0.0)
        return true;
    if (std::fabs(cross) <= kTiny)
        return std::fabs(std::atan2(dy2, dx2) - std::atan2(dy1, dx1)) <= kCollinearBand;
    return false;
}

// ---- recognizer ----

CSimpleUTurnRecognizer::CSimpleUTurnRecognizer(std::uint32_t recognizerId) noexcept
    : m_recognizerId(recognizerId)
{
}

CSimpleUTurnRecognizer::~CSimpleUTurnRecognizer() = default;

// Looks up what the three searches need. Turn data, the name field, LENGTH, SHAPE, FROMVALENCY and
// the distance tables are required, and their absence makes it return false; the other attributes
// and the class change fact may be missing.
bool CSimpleUTurnRecognizer::Initialize(double connectionThreshold,
                                        double roundaboutThreshold,
                                        const char16_t* classChangeFact,
                                        const CMyUnkPtr<CDirectionsNetworkI>& network,
                                        const CMyUnkPtr<CNamesSetupI>& namesSetup,
                                        const CMyUnkPtr<CFactsAccessI>& facts)
{
    if (!network || !InitTurnAngleHelper(m_turns, network) || !m_names.Init(network, namesSetup))
        return false;
    m_accumulatedLength = 0.0;
    m_lengthExceeded = 0;
    if (!network->FindAttribute(u"LENGTH", m_length) || !network->GetTables(m_tables) ||
        !m_tables || !network->FindAttribute(u"SHAPE", m_shape) ||
        !network->FindAttribute(u"FROMVALENCY", m_fromValency))
        return false;
    // An attribute that may be missing is marked with kNoAttribute, and the searches ask Has
    // before they read it.
    if (!network->FindAttribute(u"MANEUVERCLASS", m_maneuverClass))
        m_maneuverClass = kNoAttribute;
    if (!network->FindAttribute(u"ONE_WAY", m_oneWay))
        m_oneWay = kNoAttribute;
    if (!network->FindAttribute(u"ROADGROUP", m_roadGroup))
        m_roadGroup = kNoAttribute;
    // The facts are kept under the condition that the road group can be read, because
    // FindConnectionUTurn asks for the road group at a class change without testing for the
    // attribute again.
    if (Has(m_roadGroup) && facts && classChangeFact != nullptr &&
        facts->GetFactIndex(classChangeFact, m_classChangeFact))
        m_facts = facts;
    m_connectionThreshold = connectionThreshold;
    m_roundaboutThreshold = roundaboutThreshold;
    m_network = network;
    return true;
}

// A pending turn and the block at the route's end hold element numbers of one path and must not
// carry over to the next.
void CSimpleUTurnRecognizer::Init(const CMyUnkPtr<CPathI>& path)
{
    CRecognizerBase::Init(path);
    m_blocked = 0;
    m_pending = 0;
}

// The attribute must exist, so callers test Has(m_roadGroup) or rely on m_facts, which is stored
// under that condition.
std::int32_t CSimpleUTurnRecognizer::RoadGroupOf(std::uint32_t element) const
{
    return m_network->GetIntValue(element, m_roadGroup);
}

bool CSimpleUTurnRecognizer::IsRampOrRoundabout(std::uint32_t element) const
{
    if (!Has(m_roadGroup))
        return false;
    const std::int32_t group = RoadGroupOf(element);
    return group == kRoadGroupRamp || group == kRoadGroupRoundabout;
}

// The turn ends at the start of element b. If b is the element count there is no such element, so
// the end of the last one is used, and m_blocked keeps Recognize from searching further on this
// path.
void CSimpleUTurnRecognizer::SetUTurn(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t n = GetElementCount();
    m_begin = SPathPosition(a, 0.0);
    m_blocked = b == n ? 1 : 0;
    m_end = b == n ? SPathPosition(b - 1, 1.0) : SPathPosition(b, 0.0);
}

// The curve angle of element k is taken off the running total, so that the turn is judged on
// arrival at k and not after it. A total of 230 with a curve of 45 in k leaves 185, which lies
// within 150 to 210.
bool CSimpleUTurnRecognizer::IsTotalUTurn(std::uint32_t k) const
{
    if (m_turns.curveAngleFound == 0)
        return false;
    const double d = NormalizeAngle(static_cast<double>(m_turns.running) -
                                        m_network->GetDoubleValue(k, m_turns.curveAngle),
                                    0.0);
    return d >= 150.0 && d <= 210.0;
}

// Finds a reversal at the junction between i - 1 and i itself. It needs i to be at least 1, which
// Recognize ensures, and both elements to have the same name; two unnamed elements pass too.
bool CSimpleUTurnRecognizer::FindDirectUTurn(std::uint32_t i)
{
    if (!m_names.IsSameName(i - 1, i))
        return false;
    // The turn between the two elements is read first: only a reversal needs the points 10 m
    // back and ahead, which walk the elements' shapes.
    double angle = 0.0;
    // If no angle can be read, 0 is used, which the next test rejects: it lets 175 to 185 degrees
    // through.
    if (!GetTurnAngleBetween(m_turns, i - 1, i, angle))
        angle = 0.0;
    if (std::fabs(180.0 - angle) > 5.0)
        return false;
    const std::uint32_t n = GetElementCount();
    SRouteLineContext line;
    line.network = m_network.Get();
    line.shapeAttribute = m_shape;
    line.distanceCalculator = m_tables.Get();
    line.elementCount = n;
    line.rangeStart = SPathPosition(i - 1, 0.0);
    // The search for the two points is confined to elements i - 1 and i, so that neither lands on
    // a neighbouring road. The last element has no successor whose start could serve as the limit,
    // so its own end is used.
    line.rangeEnd = i + 1 == n ? SPathPosition(i, 1.0) : SPathPosition(i + 1, 0.0);
    SPointF64 back{};
    SPointF64 point{};
    SPointF64 ahead{};
    if (!FindRoutePointAtDistance(line, SPathPosition(i, 0.0), kDirectDistance, back, point, ahead))
        return false;
    // Back over the line it came by, the points 10 m back and 10 m ahead are one point but for
    // the last digits of their coordinates, where the between test may fail: within 0.5 m they
    // are one.
    double apart = 0.0;
    // If the distance cannot be measured, the turn is not rejected; the between tests below
    // decide.
    const bool retraced = m_tables->GetDistance(back, ahead, apart) && apart <= kRetraceDistance;
    // On a reversal the roads in and out lie on each other, so one of the two points lies between
    // the turning point and the other. With the turn at 0, back at 10 and ahead at 8 on one line,
    // the second test holds.
    if (!retraced && !IsPointBetween(back, point, ahead) && !IsPointBetween(ahead, back, point))
        return false;
    SetUTurn(i, i);
    return true;
}

// Looks for a turn made over a short piece of road from i on, and sums the angles of the junctions
// on the way. The piece is an ordinary connection, a ramp or a roundabout, and this mode decides
// how far to look, which threshold applies and when a match counts.
bool CSimpleUTurnRecognizer::FindConnectionUTurn(std::uint32_t i)
{
    const std::uint32_t n = GetElementCount();
    m_turns.running = 0;
    m_names.Clear();
    m_lengthExceeded = 0;
    m_accumulatedLength = 0.0;

    std::uint32_t window = 3;
    std::uint32_t mode = kModeOrdinary;
    SFactPosition change;
    // A class change where i begins can be stated as the start of i or as the end of i - 1, so
    // both forms are accepted. Without a change there, the search stays in ordinary mode with a
    // window of three elements.
    if (m_facts && m_facts->FindFactPosition(i, m_classChangeFact, change) &&
        (change.position == SPathPosition(i, 0.0) ||
         (i > 0 && change.position == SPathPosition(i - 1, 1.0))))
    {
        const std::int32_t group = RoadGroupOf(change.position.element);
        if (group == kRoadGroupRamp || group == kRoadGroupRoundabout)
        {
            mode = group == kRoadGroupRamp ? kModeRamp : kModeRoundabout;
            SFactPosition next;
            // The window reaches to the next class change: changes at 7 and 9 give 2. A next
            // change that is not on a later element gives 0, which also keeps the unsigned
            // subtraction from wrapping. If there is no next change, the window stays at 3.
            if (m_facts->FindNextFactPosition(change, next))
                window = next.position.element > change.position.element
                             ? next.position.element - change.position.element
                             : 0;
        }
    }
    m_thresholdInUse = mode == kModeRoundabout ? m_roundaboutThreshold : m_connectionThreshold;
    // The limit is itself an element that is read below, so it is held to the last one, n - 1.
    const std::uint32_t limit = std::min(i + window, n - 1);

    if (mode == kModeOrdinary)
    {
        if (m_names.GetName(i - 1).IsEmpty() || IsRampOrRoundabout(i) ||
            m_network->GetIntValue(i, m_fromValency) == 1 ||
            (Has(m_oneWay) && m_network->GetIntValue(i - 1, m_oneWay) == 0))
            return false;
        double angle = 0.0;
        // A junction that goes almost straight on cannot begin an ordinary connection turn; the
        // angle must lie more than 5 degrees from straight ahead on either side.
        if (!GetTurnAngleBetween(m_turns, i - 1, i, angle) || !(angle > 5.0 && angle < 355.0))
            return false;
    }
    else
    {
        // Over a ramp or a roundabout the route has to come back to the same kind of road, so the
        // road at the limit must have the road group of the one before i.
        if (Has(m_roadGroup) && RoadGroupOf(limit) != RoadGroupOf(i - 1))
            return false;
        // At least one of the two outer roads must have a name. Two unnamed ones would count as
        // the same name in IsSameName and match without any evidence.
        if (m_names.GetName(i - 1).IsEmpty() &&
            !(limit != i - 1 && !m_names.GetName(limit).IsEmpty()))
            return false;
    }

    AccumulateTurnAngle(m_turns, i);
    const std::uint32_t stopBefore = GetStopIndexOf(i - 1);
    bool found = false;
    for (std::uint32_t j = i; j < limit; ++j)
    {
        const std::uint32_t k = j + 1;
        // The flag is cleared for each step, so with a ramp or a roundabout a match counts if it
        // is still there at the limit. If the total passes through 180 degrees half way and the
        // last step does not match, there is no U-turn.
        found = false;
        // Elements with a nonzero maneuver class add nothing to the length that is held against
        // the threshold.
        if (!Has(m_maneuverClass) || m_network->GetIntValue(j, m_maneuverClass) == 0)
        {
            m_accumulatedLength += m_network->GetDoubleValue(j, m_length);
            m_lengthExceeded = m_accumulatedLength > m_thresholdInUse ? 1 : 0;
        }
        AccumulateTurnAngle(m_turns, k);
        // The piece must stay within one route part and within the length threshold. An ordinary
        // connection must not run into a ramp or a roundabout either, as these have a mode of
        // their own.
        if (stopBefore != GetStopIndexOf(k) || m_lengthExceeded != 0 ||
            (mode == kModeOrdinary && IsRampOrRoundabout(k)))
            return false;
        double turn = 0.0;
        // A reversal at a single junction inside the piece is not a turn spread over a connection,
        // so it ends the search, as does an angle that cannot be read.
        if (!GetTurnAngleBetween(m_turns, j, k, turn) || (turn >= 150.0 && turn <= 210.0))
            return false;
        // The total is compared before the name, so names are read for elements where the angle
        // already fits.
        if (IsTotalUTurn(k) && m_names.IsSameName(i - 1, k))
        {
            found = true;
            if (mode == kModeOrdinary)
            {
                SetUTurn(i, k);
                return true;
            }
        }
    }
    if (!found)
        return false;
    if (mode == kModeRoundabout)
    {
        // A roundabout is judged once more over a wider stretch, with the element before i and the
        // one after the limit added to the total. If the route ends at the limit, that element is
        // missing and the turn is not accepted.
        const std::uint32_t b = limit + 1;
        if (b >= n)
            return false;
        AccumulateTurnAngle(m_turns, i - 1);
        AccumulateTurnAngle(m_turns, b);
        if (!IsTotalUTurn(b))
            return false;
    }
    SetUTurn(i, limit);
    return true;
}

// Finds a change to the other carriageway of the same street at one junction. The two elements
// must share a real name and keep parallel bearings, and the street must go on under that name
// after element i.
bool CSimpleUTurnRecognizer::FindParallelUTurn(std::uint32_t i)
{
    const std::uint32_t n = GetElementCount();
    if (m_names.AreUnnamed(i - 1, i) || !m_names.IsSameName(i - 1, i))
        return false;
    if (m_turns.fromAzimuthFound == 0 || m_turns.toAzimuthFound == 0)
        return false;
    const double from = m_network->GetDoubleValue(i - 1, m_turns.fromAzimuth);
    const double to = m_network->GetDoubleValue(i, m_turns.toAzimuth);
    // A bearing of -1 on either side is turned away before the two are subtracted and compared.
    if (from == -1.0 || to == -1.0)
        return false;
    double angle = 0.0;
    if (!GetTurnAngleBetween(m_turns, i - 1, i, angle))
        angle = 0.0;
    // The junction must turn by more than 45 degrees to either side. An angle that could not be
    // read was set to 0 and fails here.
    if (angle <= 45.0 || angle >= 315.0)
        return false;
    // The bearings are compared around the circle: 358 and 2 lie 4 degrees apart.
    if (std::fabs(NormalizeAngle(from - to, -180.0)) > 5.0 ||
        static_cast<std::uint32_t>(m_network->GetIntValue(i, m_fromValency)) <= 1 ||
        (Has(m_roadGroup) && RoadGroupOf(i) != RoadGroupOf(i - 1)))
        return false;
    // The next element is read below, so the last element of the route cannot make a parallel
    // turn.
    if (i + 1 >= n)
        return false;
    bool matched = false;
    // With a valency of 1 at the start of the next element, comparing that element's name is
    // enough; otherwise the neighbours of element i are searched for the name. Without a browser
    // there is no match.
    if (m_network->GetIntValue(i + 1, m_fromValency) == 1)
    {
        // The name is copied because the GetName call for the next element may replace the text
        // behind the reference.
        const CMyString name = m_names.GetName(i);
        matched = name == m_names.GetName(i + 1);
    }
    else
    {
        const CMyString name = m_names.GetName(i);
        CMyUnkPtr<CAdjBrowserI> browser;
        if (m_network->GetAdjacencies(i, 1, 1, browser) && browser)
        {
            std::uint32_t edge = 0;
            std::uint32_t junction = 0;
            while (!matched && browser->Next(edge, junction))
                matched = edge == i || m_names.GetName(edge) == name;
        }
    }
    // Here the ONE_WAY attribute is required: without it, or with a value of 0, no parallel turn
    // is reported. The connection search, in contrast, skips its one-way test when the attribute
    // is missing.
    if (!matched || !Has(m_oneWay) || m_network->GetIntValue(i, m_oneWay) == 0)
        return false;
    SetUTurn(i, i);
    return true;
}

// Searches at each index that no earlier turn covers, and reports a turn in the same call that
// finds it, because SetUTurn puts its begin at index. Index 0 is excluded since all three searches
// read the element before.
bool CSimpleUTurnRecognizer::Recognize(std::uint32_t index,
                                       CMyUnkPtr<CRecognitionResultCollI>& results)
{
    const std::uint32_t n = GetElementCount();
    if (index == 0 || index >= n)
        return false;
    // A found turn holds back new searches up to and including its end element. After a turn from
    // 5 to 7, indices 6 and 7 return false, and 8 is searched again.
    const bool passing = m_pending != 0 && index <= m_end.element;
    if (!passing)
    {
        m_pending = 0;
        if (m_blocked == 0)
        {
            m_turns.running = 0;
            m_names.Clear();
            // The order decides which form wins: the first search that succeeds has set begin and
            // end, and the later ones are not run.
            if (FindDirectUTurn(index) || FindConnectionUTurn(index) || FindParallelUTurn(index))
                m_pending = 1;
        }
    }
    if (m_pending == 0 || index != m_begin.element)
        return false;
    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrConnectionRoad, m_begin.element);
    data->SetDouble(kRecAttrCategory, kRecCategoryUTurn);
    AddResult(*coll, m_recognizerId, m_begin, m_end, GetStopIndexOf(m_begin.element), data);
    results = coll;
    return true;
}

CMyUnkPtr<CRecognizerI> MakeUTurnRecognizer(std::uint32_t number,
                                            CDirConfigRecognizerI& configuration,
                                            const CMyUnkPtr<CDirectionsNetworkI>& network,
                                            const CMyUnkPtr<CNamesSetupI>& namesSetup,
                                            const CMyUnkPtr<CFactsAccessI>& facts,
                                            CMyString& why)
{
    // A missing threshold becomes 0, and the search stops as soon as the counted length is greater
    // than that. Connection turns then need elements that add no length.
    const double connection = GetRecognizerNumber(configuration, eRPConnectionThreshold, 0.0);
    const double roundabout = GetRecognizerNumber(configuration, eRPRoundaboutThreshold, 0.0);
    const char16_t* classChange = nullptr;
    if (configuration.GetParam(eRPFactClassChange, classChange) == 0 || classChange == nullptr)
        classChange = u"";
    CMyUnkPtr<CSimpleUTurnRecognizer> recognizer = MakeMyUnk<CSimpleUTurnRecognizer>(number);
    // Initialize does not tell which requirement failed, so the reason lists them all. The caller
    // gets a null recognizer together with that text.
    if (!recognizer->Initialize(connection, roundabout, classChange, network, namesSetup, facts))
    {
        why = u"the network lacks the turn attributes, the base name, LENGTH, SHAPE, FROMVALENCY "
              u"or a distance measure";
        return nullptr;
    }
    return recognizer;
}
