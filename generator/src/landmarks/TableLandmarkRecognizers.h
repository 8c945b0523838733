#pragma once

// The landmark recognizers over landmark tables: guidance landmarks standing at a maneuver, with
// where they stand relative to the way the route goes on, and passage landmarks passed on the
// stretch from one item to the next, with their side and position.

#include "config/CDirConfigTokenI.h"
#include "core/CMyHashTable.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "landmarks/CLandmarkBrowser.h"
#include "landmarks/CLandmarksRecognizerI.h"
#include "route/SPathPosition.h"
#include "route/ShapeCutting.h"

#include <cstdint>

class CItemsCollectionI;
class CPathI;

// Recognition attribute 26 holds the position class of a guidance landmark or the side of a
// passage landmark: the configuration's case values eCVTLandmark... (config/CDirConfigTokenI.h),
// or this value when a guidance landmark has no position class.
inline constexpr std::uint32_t kLandmarkPositionNone = 0;

// The position class of a bearing in degrees: [0, 90) near left, [90, 180) far left, [180, 270)
// far right, [270, 360) near right, anything else (no bearing) kLandmarkPositionNone.
std::uint32_t GetLandmarkPositionClass(double bearing) noexcept;

// The route position of point q on segment k of piece: the piece's covered part scaled by the
// length along the piece up to q; (element, 0.0) when the piece has no length. Throws "User erro."
// when the points or a distance cannot be read.
SPathPosition GetPositionOnPiece(const SLandmarkPiece& piece,
                                 std::uint32_t segment,
                                 const SPointF64& q,
                                 CDistanceCalculatorI& calculator);

// The first point of the first piece's shape and the last point of the last piece's. Throws
// "User erro." for a shape without points or a failed read.
void GetStretchEndPoints(const CMyArray<SLandmarkPiece>& pieces, SPointF64& first, SPointF64& last);

class CGuidanceLandmarksRecognizer : public CLandmarksRecognizerI
{
  public:
    explicit CGuidanceLandmarksRecognizer(CMyVector<SLandmarkSourceData> sources);
    ~CGuidanceLandmarksRecognizer() override;

    void Init(const CMyUnkPtr<CPathI>& path, const CMyUnkPtr<CItemsCollectionI>& items) override;
    // For a maneuver item (result data with a category of 1 to 6): the nearest landmark of any
    // source within its search distance of the item's position.
    bool Recognize(std::uint32_t index, CMyUnkPtr<CItemsCollectionI>& landmarks) override;
    void Release() override;

  private:
    struct SFound
    {
        std::int32_t source = -1;
        std::uint32_t objectId = 0;
        SPointF64 point;
        CMyString name;
        double distance = 0.0;
    };
    // The nearest landmark to the maneuver at p over all sources: false when none.
    bool FindLandmark(const SPathPosition& p, SFound& found);
    double GetBearing(const SPathPosition& p, const SFound& found);

    CMyVector<SLandmarkSourceData> m_sources;
    CMyUnkPtr<CPathI> m_path;
    CMyUnkPtr<CItemsCollectionI> m_items;
    SPolylineBuffer m_buffer;
};

class CPassageLandmarksRecognizer : public CLandmarksRecognizerI
{
  public:
    explicit CPassageLandmarksRecognizer(CMyVector<SLandmarkSourceData> sources);
    ~CPassageLandmarksRecognizer() override;

    // Finds the landmarks passed on the stretch of every item that is no event, for every source.
    void Init(const CMyUnkPtr<CPathI>& path, const CMyUnkPtr<CItemsCollectionI>& items) override;
    // The landmarks Init found on the stretch of item index, in source order, then browser order.
    bool Recognize(std::uint32_t index, CMyUnkPtr<CItemsCollectionI>& landmarks) override;
    void Release() override;

  private:
    struct SPassageLandmark
    {
        SPathPosition position;
        std::uint32_t objectId = 0;
        std::uint32_t side = 0;
        std::uint32_t nameIndex = 0;
        // Into the source list.
        std::int32_t source = 0;
    };
    void
    CollectStretch(std::uint32_t item, const CMyArray<SLandmarkPiece>& pieces, std::int32_t source);

    CMyVector<SLandmarkSourceData> m_sources;
    CMyUnkPtr<CPathI> m_path;
    CMyUnkPtr<CItemsCollectionI> m_items;
    CMyHashTable<CMyVector<SPassageLandmark>> m_store;
    SPolylineBuffer m_buffer;
};
