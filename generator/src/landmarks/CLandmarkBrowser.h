#pragma once

// Landmarks of a landmark table matched to the route geometrically: a stretch of the route is cut
// into pieces of element shapes, the landmark records around the stretch are selected from the
// table, and each record within the source's search distance of the stretch is handed out with the
// nearest point of the stretch, the piece and segment it lies on, and the distance.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "route/CShapeF64I.h"
#include "route/SPathPosition.h"

#include <cstdint>
#include <limits>

class CDirectionsNetworkI;
class CDistanceCalculatorI;
class CLngStringGeneratorI;
class CRecBrowserI;
class CStringCache;
class CTableI;
struct SPolylineBuffer;

// The "unknown" value of attribute and field indices of a landmark source.
inline constexpr std::uint32_t kLandmarkNoIndex = 0xFFFFFFFFu;

// What the recognizers know of one landmark table source of one landmark recognizer entry.
struct SLandmarkSourceData
{
    // Miles.
    double searchDistance = 0.0;
    // Map units: 1.5 x search distance x map units per mile; 0 or less measures every segment.
    double prefilterRadius = 0.0;
    // The network source whose edges the landmark source serves.
    std::uint32_t networkSourceId = 0;
    CMyUnkPtr<CDirectionsNetworkI> network;
    CMyUnkPtr<CTableI> table;
    // Landmark names are appended here; items carry their index.
    CMyUnkPtr<CStringCache> stringCache;
    // The generator of the entry's Resource string; empty when there is none.
    CMyUnkPtr<CLngStringGeneratorI> stringGenerator;
    CMyUnkPtr<CDistanceCalculatorI> distanceCalculator;
    // Network attribute "SHAPE" and table field "SHAPE".
    std::uint32_t shapeAttribute = 0;
    std::uint32_t shapeField = 0;
    std::uint32_t nameField = 0;
    // Network attribute "LEVEL" (integer) and the table's level field; kLandmarkNoIndex when
    // unusable or absent.
    std::uint32_t levelAttribute = kLandmarkNoIndex;
    std::uint32_t levelField = kLandmarkNoIndex;
};

// One piece of a route stretch: an element's shape or the part of it the stretch covers.
struct SLandmarkPiece
{
    std::uint32_t element = 0;
    CMyUnkPtr<CShapeF64I> shape;
    // The element's level; -1 when not set.
    std::int32_t level = -1;
    // The covered part of the element, as fractions.
    double from = 0.0;
    double to = 1.0;
};

// One landmark found near a stretch.
struct SLandmarkMatch
{
    std::uint32_t objectId = 0xFFFFFFFFu;
    CMyString name;
    // The first point of the landmark's shape.
    SPointF64 point;
    SLandmarkPiece piece;
    SPointF64 nearest{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    // The piece segment (points k and k + 1) holding the nearest point.
    std::uint32_t segment = 0xFFFFFFFFu;
    // Miles from the landmark point to the nearest point.
    double distance = std::numeric_limits<double>::max();
};

// What BuildStretchPieces reads: element shapes and the means to cut them.
struct SLandmarkStretchContext
{
    CDirectionsNetworkI* network = nullptr;
    std::uint32_t shapeAttribute = 0;
    // Work buffers whose calculator measures the cuts.
    SPolylineBuffer* buffer = nullptr;
};

// The pieces of the stretch from `from` to `to` in route order, each of level -1. An element
// without shape gives no piece. Throws "User erro." when a shape cannot be cut.
void BuildStretchPieces(const SLandmarkStretchContext& context,
                        const SPathPosition& from,
                        const SPathPosition& to,
                        CMyArray<SLandmarkPiece>& pieces);

// The landmarks of one source near one stretch: Start once, then Next until it answers false.
// A browser lives on the stack of one recognizer call.
class CLandmarkBrowser
{
  public:
    explicit CLandmarkBrowser(const SLandmarkSourceData& source);
    ~CLandmarkBrowser();
    CLandmarkBrowser(const CLandmarkBrowser&) = delete;
    CLandmarkBrowser& operator=(const CLandmarkBrowser&) = delete;

    // Selects the landmark records around the pieces that lie on the source's network source and
    // keeps a copy of the pieces: false when no piece does, or the selection finds no record.
    // Throws "User erro." when an envelope cannot be read or the selection cannot be made.
    bool Start(const CMyArray<SLandmarkPiece>& pieces);
    // The next selected landmark within the search distance of a piece of its level: false when
    // the selection is exhausted. Records with an empty shape, or with a level that is no integer,
    // are passed over. Throws "User erro." when a record, point or distance cannot be read.
    bool Next(SLandmarkMatch& match);

    // The steps (also used by the tests).
    // The merged envelope of the pieces on the source's network source: false when none is.
    bool GetPiecesEnvelope(const CMyArray<SLandmarkPiece>& pieces, SEnvelopeF64& envelope);
    // The nearest piece point to P over the pieces that take part for level: false when none lies
    // within the search distance. The earlier piece keeps a tie.
    bool MatchPoint(const SPointF64& p, std::int32_t level, SLandmarkMatch& match);
    // The nearest point to P on the polyline of n points within the search distance and closer
    // than best: false when there is none; on one piece the earlier segment keeps a tie.
    bool FindNearestOnPiece(const SPointF64& p,
                            const SPointF64* points,
                            std::uint32_t n,
                            double best,
                            SPointF64& nearest,
                            std::uint32_t& segment,
                            double& distance);

  private:
    // Whether element's record names the source's network source.
    bool IsOnSource(std::uint32_t element);

    SLandmarkSourceData m_source;
    CMyUnkPtr<CRecBrowserI> m_cursor;
    CMyArray<SLandmarkPiece> m_pieces;
    std::uint32_t m_levelMatching = 0;
    std::uint32_t m_started = 0;
};
