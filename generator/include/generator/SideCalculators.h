#pragma once

// The side valency calculator counts, at the junction between two consecutive network elements,
// the other roads that leave to the left and to the right; the street side calculator decides on
// which side of the street a pedestrian walks along every network element of the route, from the
// stops' curb approaches, the turns and the side roads each side would cross.

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CShapeF64I.h"

#include <cstdint>
#include <unordered_map>

class CMappedPathBrowser;
class CPathI;

class CSideValencyCalcI
{
  public:
    // The roads left and right of the junction from a to b; T is a's TOAZIMUTH, F b's
    // FROMAZIMUTH (degrees, -1 for none).
    virtual void Calc(std::uint32_t a,
                      std::uint32_t b,
                      double toAzimuth,
                      double fromAzimuth,
                      std::uint32_t& left,
                      std::uint32_t& right) = 0;
    // Empties the cache.
    virtual void Reset() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CSideValencyCalcI() = default;
    CSideValencyCalcI(const CSideValencyCalcI&) = default;
    CSideValencyCalcI& operator=(const CSideValencyCalcI&) = default;
    virtual ~CSideValencyCalcI() = default;
};

class CStreetSideCalcI
{
  public:
    // The side of network element (1 right, 2 left); false when it has none.
    virtual bool GetSide(std::uint32_t element, std::uint32_t& side) = 0;
    // Computes the side of every network element of the browser's entries (built for path).
    virtual void Reset(const CMyUnkPtr<CPathI>& path) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CStreetSideCalcI() = default;
    CStreetSideCalcI(const CStreetSideCalcI&) = default;
    CStreetSideCalcI& operator=(const CStreetSideCalcI&) = default;
    virtual ~CStreetSideCalcI() = default;
};

// The length over which shape directions are taken: 5 m at 1609 m to the mile.
inline constexpr double kSideDirectionLength = 0.003107520198881293;

class CSideValencyCalcIm : public CSideValencyCalcI
{
  public:
    // Empty when the network has no FROMAZIMUTH, no SHAPE or no tables.
    static CMyUnkPtr<CSideValencyCalcI> Create(const CMyUnkPtr<CDirectionsNetworkI>& network);

    CSideValencyCalcIm(CMyUnkPtr<CDirectionsNetworkI> network,
                       std::uint32_t fromAzimuth,
                       std::uint32_t shape,
                       CMyUnkPtr<CDistanceCalculatorI> distances);

    void Calc(std::uint32_t a,
              std::uint32_t b,
              double toAzimuth,
              double fromAzimuth,
              std::uint32_t& left,
              std::uint32_t& right) override;
    void Reset() override { m_counts.clear(); }

  private:
    struct SCounts
    {
        std::uint32_t left = 0;
        std::uint32_t right = 0;
    };
    SCounts Compute(std::uint32_t a, std::uint32_t b, double t, double f);
    void CollectAdjacent(std::uint32_t a,
                         std::uint32_t b,
                         CMyVector<std::uint32_t>& adjacent,
                         bool& same);
    // The angle (atan2) along the element's first or last kSideDirectionLength; false when the
    // shape is missing, has fewer than two points or is too short.
    bool Direction(std::uint32_t element, bool atEnd, double& angle);

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_fromAzimuth;
    std::uint32_t m_shape;
    CMyUnkPtr<CDistanceCalculatorI> m_distances;
    // Keyed by a and b together: a route through one element twice may leave it another way.
    std::unordered_map<std::uint64_t, SCounts> m_counts;
    CMyVector<SPointF64> m_points;
};

class CStreetSideCalcIm : public CStreetSideCalcI
{
  public:
    // Empty when the network lacks TOAZIMUTH, FROMAZIMUTH or TURNANGLE.
    static CMyUnkPtr<CStreetSideCalcI> Create(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                              const CMyUnkPtr<CSideValencyCalcI>& valency,
                                              const CMyUnkPtr<CMappedPathBrowser>& browser);

    CStreetSideCalcIm(CMyUnkPtr<CDirectionsNetworkI> network,
                      CMyUnkPtr<CSideValencyCalcI> valency,
                      CMyUnkPtr<CMappedPathBrowser> browser,
                      std::uint32_t toAzimuth,
                      std::uint32_t fromAzimuth,
                      std::uint32_t turnAngle);

    bool GetSide(std::uint32_t element, std::uint32_t& side) override;
    void Reset(const CMyUnkPtr<CPathI>& path) override;

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CSideValencyCalcI> m_valency;
    CMyUnkPtr<CMappedPathBrowser> m_browser;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_toAzimuth;
    std::uint32_t m_fromAzimuth;
    std::uint32_t m_turnAngle;
    std::uint32_t m_entryCount = 0;
    // Per network element: 0 none, 1 right, 2 left.
    CMyVector<std::uint32_t> m_sides;
};
