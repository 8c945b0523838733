/*
 * Finds landmarks from tables near a route and turns them into landmark items. The guidance
 * recognizer does its search inside Recognize: it takes the landmark closest to the maneuver over
 * all sources and classes it by its bearing. The passage recognizer searches every stretch in
 * Init, keeps the results in m_store by item index, and its Recognize only looks them up. Both
 * need Init before Recognize, share one polyline buffer across their sources, and put a name index
 * from the source's string cache into the recognition data.
 */
#include "landmarks/TableLandmarkRecognizers.h"

#include "core/CMyUnkWrap.h"
#include "core/CStringCache.h"
#include "generator/CRecognitionDataI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RouteItems.h"
#include "landmarks/LandmarkItems.h"
#include "network/CTableI.h"
#include "route/CDirShapeI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace
{
[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// Lies outside every range of GetLandmarkPositionClass, so a landmark without a bearing still gets
// an item, with kLandmarkPositionNone as its class.
constexpr double kNoBearing = std::numeric_limits<double>::max();

// The vertices of a piece; "User erro." when they cannot all be read.
void ReadPiecePoints(const SLandmarkPiece& piece, CMyVector<SPointF64>& points)
{
    std::uint32_t count = 0;
    if (!piece.shape || !piece.shape->QueryPointCount(count))
        ThrowUserError();
    // The vector is sized before the read because QueryPoints writes straight into its storage.
    points.Resize(static_cast<std::int32_t>(count));
    std::uint32_t copied = 0;
    // A short read counts as a failure too, since the remaining points would be unread yet still
    // enter the length sums.
    if (!piece.shape->QueryPoints(0, points.GetData(), count, copied) || copied < count)
        ThrowUserError();
}

// Turns a failed distance call into an exception, so callers can add up results without checking
// each one.
double Measure(CDistanceCalculatorI& calculator, const SPointF64& a, const SPointF64& b)
{
    double d = 0.0;
    if (!calculator.GetDistance(a, b, d))
        ThrowUserError();
    return d;
}

// The recognition data every table landmark carries: its name's cache index, its table's source
// id and its object id.
CMyUnkPtr<CRecognitionData> MakeTableLandmarkData(const SLandmarkSourceData& source,
                                                  std::uint32_t objectId,
                                                  std::uint32_t positionOrSide,
                                                  std::uint32_t nameIndex)
{
    // The attributes are stored as doubles; the 32-bit object id, position or side and name index
    // all fit a double exactly.
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrLandmarkSource, source.table->GetSourceId());
    data->SetDouble(kRecAttrLandmarkObject, objectId);
    data->SetDouble(kRecAttrLandmarkPosition, positionOrSide);
    data->SetDouble(kRecAttrLandmarkName, nameIndex);
    return data;
}
} // namespace

// The ranges are half-open, so a bearing on a border has one class: 90.0 is far left, not near
// left. A value of 360.0 or more matches none, which is why GetBearing reduces its result first.
std::uint32_t GetLandmarkPositionClass(double bearing) noexcept
{
    if (bearing >= 0.0 && bearing < 90.0)
        return eCVTLandmarkNearCornerLeft;
    if (bearing >= 90.0 && bearing < 180.0)
        return eCVTLandmarkFarCornerLeft;
    if (bearing >= 180.0 && bearing < 270.0)
        return eCVTLandmarkFarCornerRight;
    if (bearing >= 270.0 && bearing < 360.0)
        return eCVTLandmarkNearCornerRight;
    return kLandmarkPositionNone;
}

SPathPosition GetPositionOnPiece(const SLandmarkPiece& piece,
                                 std::uint32_t segment,
                                 const SPointF64& q,
                                 CDistanceCalculatorI& calculator)
{
    CMyVector<SPointF64> points;
    ReadPiecePoints(piece, points);
    // along grows up to q while total covers the whole piece. With segment lengths 30, 50 and 20
    // and q lying 10 past the start of segment 1, along is 30 + 10 = 40 and total is 100; a piece
    // from 0.2 to 0.7 then gives 0.2 + 0.5 * 40 / 100 = 0.4.
    double along = 0.0;
    double total = 0.0;
    for (std::int32_t j = 0; j + 1 < points.GetSize(); ++j)
    {
        const double length = Measure(calculator, points[j], points[j + 1]);
        // On q's own segment only the part from its start vertex to q counts; segments after it
        // add to total alone.
        if (static_cast<std::uint32_t>(j) == segment)
            along += Measure(calculator, points[j], q);
        else if (static_cast<std::uint32_t>(j) < segment)
            along += length;
        total += length;
    }
    // A single vertex or coinciding vertices leave total at zero, and the division below would
    // have no usable result.
    if (total == 0.0)
        return SPathPosition(piece.element, 0.0);
    return SPathPosition(piece.element, piece.from + (piece.to - piece.from) * along / total);
}

void GetStretchEndPoints(const CMyArray<SLandmarkPiece>& pieces, SPointF64& first, SPointF64& last)
{
    // Checked first because the index of the last piece, size minus one, would be negative for an
    // empty list.
    if (pieces.IsEmpty())
        ThrowUserError();
    const SLandmarkPiece& head = pieces[0];
    const SLandmarkPiece& tail = pieces[pieces.GetSize() - 1];
    std::uint32_t copied = 0;
    if (!head.shape || !head.shape->QueryPoints(0, &first, 1, copied) || copied < 1)
        ThrowUserError();
    std::uint32_t count = 0;
    // The count is tested for zero before count - 1 is formed, as the unsigned subtraction would
    // wrap to a huge index.
    if (!tail.shape || !tail.shape->QueryPointCount(count) || count == 0 ||
        !tail.shape->QueryPoints(count - 1, &last, 1, copied) || copied < 1)
        ThrowUserError();
}

// ---- guidance ----

CGuidanceLandmarksRecognizer::CGuidanceLandmarksRecognizer(CMyVector<SLandmarkSourceData> sources)
    : m_sources(std::move(sources))
{
}

// The buffer is freed here and not in Release, so it lives on through repeated Init and Release
// rounds.
CGuidanceLandmarksRecognizer::~CGuidanceLandmarksRecognizer() { FreePolylineBuffer(m_buffer); }

void CGuidanceLandmarksRecognizer::Init(const CMyUnkPtr<CPathI>& path,
                                        const CMyUnkPtr<CItemsCollectionI>& items)
{
    m_path = path;
    m_items = items;
}

void CGuidanceLandmarksRecognizer::Release()
{
    m_path.Release();
    m_items.Release();
}

// Searches each source around the maneuver and keeps one best match across all of them. found is
// written only when a match beats the best so far, so it keeps its defaults when the answer is
// false.
bool CGuidanceLandmarksRecognizer::FindLandmark(const SPathPosition& p, SFound& found)
{
    double best = std::numeric_limits<double>::max();
    bool any = false;
    for (std::int32_t s = 0; s < m_sources.GetSize(); ++s)
    {
        const SLandmarkSourceData& source = m_sources[s];
        // A maneuver on an element without shape has no point to search around.
        const CMyUnkPtr<CDirShapeI> shape =
            source.network->GetShapeValue(p.element, source.shapeAttribute);
        if (!shape)
            continue;
        // The buffer is shared by all sources, so it must get the current source's calculator
        // before the shape is cut.
        m_buffer.calculator = source.distanceCalculator;
        CMyUnkPtr<CDirShapeI> point;
        // Start and end are the same percentage, so the part shrinks to the maneuver's position: a
        // fraction of 0.25 asks for 25 to 25. The browser then searches around that spot instead
        // of along the element.
        ExtractShapePart(m_buffer, shape, p.fraction * 100.0, p.fraction * 100.0, point);
        CMyArray<SLandmarkPiece> pieces;
        SLandmarkPiece piece;
        piece.element = p.element;
        piece.shape = point;
        // Sources without a level attribute leave the piece at level -1.
        piece.level = source.levelAttribute != kLandmarkNoIndex
                          ? source.network->GetIntValue(p.element, source.levelAttribute)
                          : -1;
        piece.from = 0.0;
        piece.to = 100.0;
        pieces.Add(std::move(piece));
        CLandmarkBrowser browser(source);
        if (!browser.Start(pieces))
            continue;
        SLandmarkMatch match;
        while (browser.Next(match))
        {
            // Only a strictly smaller distance replaces the best. For distances 12, 8 and 8 the
            // first 8 stays, so on a tie the earlier source, or the earlier match within a source,
            // wins.
            if (!(match.distance < best))
                continue;
            best = match.distance;
            found.source = s;
            found.objectId = match.objectId;
            found.point = match.point;
            found.name = match.name;
            found.distance = match.distance;
            any = true;
        }
    }
    return any;
}

// Measures the landmark's angle at the route point against the point ahead, using the network,
// shape attribute and calculator of the source that found it. Gives kNoBearing when the route
// points or the angle cannot be obtained.
double CGuidanceLandmarksRecognizer::GetBearing(const SPathPosition& p, const SFound& found)
{
    const SLandmarkSourceData& source = m_sources[found.source];
    SRouteLineContext context;
    context.network = source.network.Get();
    context.shapeAttribute = source.shapeAttribute;
    context.distanceCalculator = source.distanceCalculator.Get();
    context.elementCount = m_path->GetElementCount();
    // The range spans the whole route, so the points behind and ahead may lie on other elements
    // than the maneuver's.
    context.rangeStart = SPathPosition(0, 0.0);
    context.rangeEnd = SPathPosition(context.elementCount, 1.0);
    SPointF64 behind;
    SPointF64 at;
    SPointF64 ahead;
    if (!FindRoutePointAtDistance(context, p, source.searchDistance, behind, at, ahead))
        return kNoBearing;
    double angle = 0.0;
    if (!GetVertexAngle(found.point, at, ahead, angle, source.distanceCalculator.Get()))
        return kNoBearing;
    // The half turn is added and the sum brought below 360: an angle of 200 gives 380, then 20,
    // which is near left; an angle of 30 gives 210, which is far right.
    double bearing = angle + 180.0;
    while (bearing >= 360.0)
        bearing -= 360.0;
    return bearing;
}

bool CGuidanceLandmarksRecognizer::Recognize(std::uint32_t index,
                                             CMyUnkPtr<CItemsCollectionI>& landmarks)
{
    // A call before Init or after Release ends here with an exception, unlike the passage
    // recognizer, which answers false without a path.
    if (!m_items || !m_path)
        throw std::runtime_error("Generic exception");
    const CMyUnkPtr<CRouteItemI> item = ReadLandmarkRouteItem(*m_items, index, "Generic exception");
    if (!IsGuidanceManeuver(*item))
        return false;
    SPathPosition p;
    item->GetPosition(p);
    SFound found;
    if (!FindLandmark(p, found))
        return false;
    const double bearing = GetBearing(p, found);

    const SLandmarkSourceData& source = m_sources[found.source];
    // Only the winning landmark's name goes into the cache, since this runs after the search is
    // over.
    const std::uint32_t nameIndex = source.stringCache->Append(found.name.GetText());
    CMyUnkPtr<CItemsCollectionImpl> made = MakeMyUnk<CItemsCollectionImpl>();
    AddLandmarkItem(
        *m_path, p, kLandmarkCodeTableGuidance, source.stringGenerator,
        MakeTableLandmarkData(source, found.objectId, GetLandmarkPositionClass(bearing), nameIndex),
        *made);
    return HandOutLandmarks(made, landmarks);
}

// ---- passage ----

CPassageLandmarksRecognizer::CPassageLandmarksRecognizer(CMyVector<SLandmarkSourceData> sources)
    : m_sources(std::move(sources))
{
}

CPassageLandmarksRecognizer::~CPassageLandmarksRecognizer() { FreePolylineBuffer(m_buffer); }

// Does the whole search up front. Each source is run over each item that is no event, with the
// stretch reaching from that item's position to the one FindNextItemPosition gives.
void CPassageLandmarksRecognizer::Init(const CMyUnkPtr<CPathI>& path,
                                       const CMyUnkPtr<CItemsCollectionI>& items)
{
    m_path = path;
    m_items = items;
    // Cleared before the early return, so results of a former route cannot be found even when the
    // new path or items are empty.
    m_store.RemoveAll();
    if (!m_path || !m_items)
        return;
    const std::uint32_t elementCount = m_path->GetElementCount();
    const std::uint32_t itemCount = m_items->GetCount();
    CMyArray<SLandmarkPiece> pieces;
    // Sources form the outer loop, so each item's list fills up in source order.
    for (std::int32_t s = 0; s < m_sources.GetSize(); ++s)
    {
        const SLandmarkSourceData& source = m_sources[s];
        m_buffer.calculator = source.distanceCalculator;
        SLandmarkStretchContext context;
        context.network = source.network.Get();
        context.shapeAttribute = source.shapeAttribute;
        context.buffer = &m_buffer;
        for (std::uint32_t u = 0; u < itemCount; ++u)
        {
            const CMyUnkPtr<CRouteItemI> item = ReadLandmarkRouteItem(*m_items, u, "User erro.");
            if (item->GetKind() == kRouteItemEvent)
                continue;
            SPathPosition from;
            item->GetPosition(from);
            SPathPosition to;
            if (!FindNextItemPosition(elementCount, *m_items, u, to))
                ThrowUserError();
            BuildStretchPieces(context, from, to, pieces);
            // Levels are filled in after the pieces are built and before CollectStretch hands them
            // to the browser.
            if (source.levelAttribute != kLandmarkNoIndex)
                for (SLandmarkPiece& piece : pieces)
                    piece.level = source.network->GetIntValue(piece.element, source.levelAttribute);
            CollectStretch(u, pieces, s);
        }
    }
}

// Stores the landmarks of one source that lie beside one item's stretch, each with its route
// position, side and cached name. Landmarks at the stretch ends or exactly in line with the
// nearest segment are left out.
void CPassageLandmarksRecognizer::CollectStretch(std::uint32_t item,
                                                 const CMyArray<SLandmarkPiece>& pieces,
                                                 std::int32_t source)
{
    const SLandmarkSourceData& data = m_sources[source];
    CLandmarkBrowser browser(data);
    if (!browser.Start(pieces))
        return;
    SPointF64 first;
    SPointF64 last;
    // Read only once the browser has started, so a stretch it turns down is not checked for
    // readable end points.
    GetStretchEndPoints(pieces, first, last);
    SLandmarkMatch match;
    while (browser.Next(match))
    {
        // A landmark nearest to a stretch end stands at the maneuver, not along the passage.
        if ((match.nearest.x == first.x && match.nearest.y == first.y) ||
            (match.nearest.x == last.x && match.nearest.y == last.y))
            continue;
        const SPathPosition position =
            GetPositionOnPiece(match.piece, match.segment, match.nearest, *data.distanceCalculator);
        // Segment k runs from vertex k to vertex k + 1, so both points must arrive before a side
        // can be told.
        SPointF64 ab[2];
        std::uint32_t copied = 0;
        if (!match.piece.shape || !match.piece.shape->QueryPoints(match.segment, ab, 2, copied) ||
            copied < 2)
            ThrowUserError();
        const SPointF64& a = ab[0];
        const SPointF64& b = ab[1];
        const SPointF64& p = match.point;
        // Twice the signed area of the triangle a, b, p. For a = (0, 0), b = (10, 0) and p = (5,
        // 3) it is 0 + 0 + 3 * 10 = 30, positive, so p is on the left when going from a to b; p =
        // (5, -3) gives -30, the right.
        const double c = (b.y - p.y) * a.x + (a.y - b.y) * p.x + (p.y - a.y) * b.x;
        // Zero means p lies on the line through a and b and has no side.
        if (c == 0.0)
            continue;
        SPassageLandmark landmark;
        landmark.position = position;
        landmark.objectId = match.objectId;
        landmark.side = c > 0.0 ? eCVTLandmarkSideLeft : eCVTLandmarkSideRight;
        landmark.nameIndex = data.stringCache->Append(match.name.GetText());
        landmark.source = source;
        // An item without a kept landmark gets no entry, which Recognize answers with false.
        m_store.Insert(item).node->value.Add(landmark);
    }
}

bool CPassageLandmarksRecognizer::Recognize(std::uint32_t index,
                                            CMyUnkPtr<CItemsCollectionI>& landmarks)
{
    if (!m_path || m_path->GetElementCount() == 0)
        return false;
    const CMyVector<SPassageLandmark>* stored = m_store.Find(index);
    if (stored == nullptr)
        return false;
    // Items and their data are made anew on each call, while the stored landmarks stay for later
    // calls.
    CMyUnkPtr<CItemsCollectionImpl> made = MakeMyUnk<CItemsCollectionImpl>();
    for (const SPassageLandmark& landmark : *stored)
    {
        const SLandmarkSourceData& source = m_sources[landmark.source];
        AddLandmarkItem(
            *m_path, landmark.position, kLandmarkCodeTablePassage, source.stringGenerator,
            MakeTableLandmarkData(source, landmark.objectId, landmark.side, landmark.nameIndex),
            *made);
    }
    return HandOutLandmarks(made, landmarks);
}

// Drops the route and the stored results but keeps the sources, so Init can be called again for
// another route.
void CPassageLandmarksRecognizer::Release()
{
    m_path.Release();
    m_items.Release();
    m_store.RemoveAll();
}
