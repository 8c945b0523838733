#include "landmarks/CLandmarkBrowser.h"

#include "core/CMyVector.h"
#include "core/CRDType2CString.h"
#include "core/CRDataType.h"
#include "network/CRecBrowserI.h"
#include "network/CRecordI.h"
#include "network/CTableI.h"
#include "route/CDirShapeI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/SNetworkElement.h"
#include "route/ShapeCutting.h"

#include <cmath>
#include <stdexcept>

namespace
{
[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// Appends the piece of element's shape from `from` to `to` (fractions); nothing when the element
// has no shape.
void AddPiece(const SLandmarkStretchContext& context,
              std::uint32_t element,
              double from,
              double to,
              CMyArray<SLandmarkPiece>& pieces)
{
    const CMyUnkPtr<CDirShapeI> shape =
        context.network->GetShapeValue(element, context.shapeAttribute);
    if (!shape)
        return;
    CMyUnkPtr<CDirShapeI> part;
    ExtractShapePart(*context.buffer, shape, from * 100.0, to * 100.0, part);
    SLandmarkPiece piece;
    piece.element = element;
    piece.shape = part;
    piece.from = from;
    piece.to = to;
    pieces.Add(std::move(piece));
}

// The vertices of a shape; "User erro." when they cannot all be read.
void ReadPoints(CShapeF64I& shape, CMyVector<SPointF64>& points)
{
    std::uint32_t count = 0;
    if (!shape.QueryPointCount(count))
        ThrowUserError();
    points.Resize(static_cast<std::int32_t>(count));
    std::uint32_t copied = 0;
    if (!shape.QueryPoints(0, points.GetData(), count, copied) || copied < count)
        ThrowUserError();
}

// The level a landmark record names: an INT32, or a whole FLOAT64 or UINT32 within the INT32
// range. False for anything else (null, text, fractions), which no piece can match.
bool ReadLevel(CRecordI& record, std::uint32_t field, std::int32_t& level)
{
    CMyUnkPtr<CRDataType> value;
    if (!record.GetValue(field, value) || !value || value->IsNull() != 0)
        return false;
    switch (value->GetTypeId())
    {
    case kRDTypeINT32:
        level = static_cast<CRINT32Type&>(*value).GetValue();
        return true;
    case kRDTypeUINT32:
    {
        const std::uint32_t v = static_cast<CRUINT32Type&>(*value).GetValue();
        if (v > 0x7FFFFFFFu)
            return false;
        level = static_cast<std::int32_t>(v);
        return true;
    }
    case kRDTypeFLOAT64:
    {
        const double v = static_cast<CRFLOAT64Type&>(*value).GetValue();
        if (!std::isfinite(v) || std::trunc(v) != v || v < -2147483648.0 || v > 2147483647.0)
            return false;
        level = static_cast<std::int32_t>(v);
        return true;
    }
    default:
        return false;
    }
}
} // namespace

void BuildStretchPieces(const SLandmarkStretchContext& context,
                        const SPathPosition& from,
                        const SPathPosition& to,
                        CMyArray<SLandmarkPiece>& pieces)
{
    pieces.RemoveAll();
    SPathPosition end = to;
    // A stretch that ends at the start of an element ends at the end of the one before.
    if (end.fraction == 0.0 && end.element != 0 && from.element != end.element)
        end = SPathPosition(end.element - 1, 1.0);
    if (from.element == end.element)
    {
        AddPiece(context, from.element, from.fraction, end.fraction, pieces);
        return;
    }
    AddPiece(context, from.element, from.fraction, 1.0, pieces);
    for (std::uint32_t e = from.element + 1; e < end.element; ++e)
        AddPiece(context, e, 0.0, 1.0, pieces);
    AddPiece(context, end.element, 0.0, end.fraction, pieces);
}

CLandmarkBrowser::CLandmarkBrowser(const SLandmarkSourceData& source) : m_source(source)
{
    m_levelMatching =
        m_source.levelAttribute != kLandmarkNoIndex && m_source.levelField != kLandmarkNoIndex ? 1u
                                                                                               : 0u;
}

CLandmarkBrowser::~CLandmarkBrowser() = default;

bool CLandmarkBrowser::IsOnSource(std::uint32_t element)
{
    SNetworkElement record;
    m_source.network->GetRouteElement(element, record);
    return record.sourceId == m_source.networkSourceId;
}

bool CLandmarkBrowser::GetPiecesEnvelope(const CMyArray<SLandmarkPiece>& pieces,
                                         SEnvelopeF64& envelope)
{
    bool found = false;
    for (const SLandmarkPiece& piece : pieces)
    {
        if (!IsOnSource(piece.element))
            continue;
        SEnvelopeF64 e;
        if (!piece.shape || !piece.shape->QueryEnvelope(e))
            ThrowUserError();
        if (!found)
        {
            envelope = e;
            found = true;
        }
        else if (!e.IsEmpty())
        {
            if (envelope.IsEmpty())
                envelope = e;
            else
            {
                envelope.left = std::fmin(envelope.left, e.left);
                envelope.bottom = std::fmin(envelope.bottom, e.bottom);
                envelope.right = std::fmax(envelope.right, e.right);
                envelope.top = std::fmax(envelope.top, e.top);
            }
        }
    }
    return found;
}

bool CLandmarkBrowser::Start(const CMyArray<SLandmarkPiece>& pieces)
{
    SEnvelopeF64 envelope;
    if (!GetPiecesEnvelope(pieces, envelope))
        return false;
    CMyUnkPtr<CRecBrowserI> cursor;
    if (!m_source.table->SelectInExtent(m_source.shapeField, envelope, m_source.searchDistance,
                                        cursor) ||
        !cursor)
        ThrowUserError();
    m_pieces = pieces;
    m_cursor = std::move(cursor);
    m_started = 1;
    return m_cursor->Reset();
}

bool CLandmarkBrowser::Next(SLandmarkMatch& match)
{
    if (m_started == 0 || !m_cursor)
        return false;
    CMyUnkPtr<CRecordI> record;
    while (m_cursor->Next(record))
    {
        CMyUnkPtr<CDirShapeI> shape;
        if (!record->GetShape(shape) || !shape)
            ThrowUserError();
        if (shape->IsEmpty())
            continue;
        SPointF64 p;
        std::uint32_t copied = 0;
        if (!shape->QueryPoints(0, &p, 1, copied) || copied < 1)
            ThrowUserError();
        std::int32_t level = -1;
        if (m_levelMatching != 0 && !ReadLevel(*record, m_source.levelField, level))
            continue;
        SLandmarkMatch found;
        if (!MatchPoint(p, level, found))
            continue;
        CMyUnkPtr<CRDataType> name;
        if (!record->GetValue(m_source.nameField, name) || !name)
            ThrowUserError();
        CRDType2CString visitor(found.name);
        name->Accept(&visitor);
        if (!visitor.HasValue())
            ThrowUserError();
        if (!record->GetObjectId(found.objectId))
            ThrowUserError();
        found.point = p;
        match = std::move(found);
        return true;
    }
    return false;
}

bool CLandmarkBrowser::MatchPoint(const SPointF64& p, std::int32_t level, SLandmarkMatch& match)
{
    double best = std::numeric_limits<double>::max();
    bool found = false;
    CMyVector<SPointF64> points;
    for (const SLandmarkPiece& piece : m_pieces)
    {
        if ((m_levelMatching != 0 && piece.level != level) || !IsOnSource(piece.element))
            continue;
        if (!piece.shape)
            ThrowUserError();
        ReadPoints(*piece.shape, points);
        SPointF64 nearest;
        std::uint32_t segment = 0;
        double distance = 0.0;
        if (!FindNearestOnPiece(p, points.GetData(), static_cast<std::uint32_t>(points.GetSize()),
                                best, nearest, segment, distance))
            continue;
        best = distance;
        match.piece = piece;
        match.nearest = nearest;
        match.segment = segment;
        match.distance = distance;
        found = true;
    }
    return found;
}

bool CLandmarkBrowser::FindNearestOnPiece(const SPointF64& p,
                                          const SPointF64* points,
                                          std::uint32_t n,
                                          double best,
                                          SPointF64& nearest,
                                          std::uint32_t& segment,
                                          double& distance)
{
    bool found = false;
    for (std::uint32_t k = 0; k + 1 < n; ++k)
    {
        const SPointF64& a = points[k];
        const SPointF64& b = points[k + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double t = (p.x - a.x) * dx + (p.y - a.y) * dy;
        const double l = dx * dx + dy * dy;
        SPointF64 q;
        if (t <= 0.0)
            q = a;
        else if (t >= l)
            q = b;
        else
            q = SPointF64{a.x + t / l * dx, a.y + t / l * dy};
        if (m_source.prefilterRadius > 0.0 &&
            std::fabs(p.x - q.x) + std::fabs(p.y - q.y) > m_source.prefilterRadius)
            continue;
        double d = 0.0;
        if (!m_source.distanceCalculator->GetDistance(p, q, d))
            ThrowUserError();
        if (d <= m_source.searchDistance && d < best)
        {
            best = d;
            nearest = q;
            segment = k;
            distance = d;
            found = true;
        }
    }
    return found;
}
