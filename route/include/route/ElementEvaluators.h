#pragma once

// The element evaluators that read only the route model and other attributes: the source-type
// class of an element (SOURCE_TYPE), its time-zone shift (UTC_SHIFT), its bearings at start and
// end (FROMAZIMUTH, TOAZIMUTH), the turn from the previous element (TURNANGLE) and its own
// curvature (CURVE_ANGLE).
//
// Bearings are degrees clockwise from north in [0, 360); FROMAZIMUTH is the bearing leaving the
// element's start, TOAZIMUTH the bearing from its end looking back along it, -1 no bearing. Turn
// and curve angles are 0 straight on, 90 right, 180 a U-turn, 270 left.
//
//   CMyUnkPtr<CAttributeEvalI> from = MakeMyUnk<CAttributeEvalFloat<CAzimuthAttrEvaluator>>(
//       MakeMyUnk<CAzimuthAttrEvaluator>(1, shapeEval, networkFromAzimuth, calculator));
//   CMyUnkPtr<CAttributeEvalI> turn = MakeMyUnk<CAttributeEvalInt<CTurnAttrEvaluator>>(
//       MakeMyUnk<CTurnAttrEvaluator>(0, from, to));

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CAttributeEvalBase.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CPathI.h"
#include "route/CShapeF64I.h"

#include <cstdint>

// angle brought into [base, base + 360) by adding or subtracting 360 as often as needed (NaN and
// infinities come back unchanged).
double NormalizeAngle(double angle, double base) noexcept;

// True when, for every index below b's count, the texts of a and b at that index are equal
// ignoring case (ICU default folding); an index that a lacks counts as "".
bool StringListsEqualNoCase(const CMyVector<CMyString>& a, const CMyVector<CMyString>& b);

// SOURCE_TYPE: the class of the element's road group: 0 to 6 give 0, 10 and 11 give 1, 12 to 15
// give 2, anything else -1. Not cached.
class CSourceTypeAttrEvaluator : public CAttributeEvalBase
{
  public:
    explicit CSourceTypeAttrEvaluator(CMyUnkPtr<CAttributeEvalI> roadGroup);

    std::int32_t GetInt(std::uint32_t i) override;
    void SetPath(const CMyUnkPtr<CPathI>&) override {}
    void Clear() override {}

  protected:
    ~CSourceTypeAttrEvaluator() override = default;

  private:
    CMyUnkPtr<CAttributeEvalI> m_roadGroup;
};

// UTC_SHIFT: the path element's shift from UTC (days); 0.0 past the path, without a shift or when
// the element cannot be read.
class CUTCShiftAttrEvaluator : public CAttributeEvalBase
{
  public:
    CUTCShiftAttrEvaluator() = default;

    double GetDouble(std::uint32_t i) override;
    void SetPath(const CMyUnkPtr<CPathI>& path) override;
    void Clear() override;

  protected:
    ~CUTCShiftAttrEvaluator() override = default;

  private:
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_count = 0;
};

// The distance below which the first segment of a shape is too short to give a bearing when a
// further vertex exists: 0.1/1609 miles, about 10 cm.
inline constexpr double kShortSegmentMiles = 6.215040397762585e-5;

// FROMAZIMUTH (start flag 1) or TOAZIMUTH (start flag 0) of a path element: the network's value
// when the element begins (ends) at its edge's end or lies beyond the path, else the bearing of
// its SHAPE at that end. Bearings from shapes are measured at the ground's local scale through
// the distance calculator (degrees of longitude are shorter than degrees of latitude on a
// geographic network). Usually wrapped in CAttributeEvalFloat; GetInt answers the bearing
// truncated.
class CAzimuthAttrEvaluator : public CAttributeEvalBase
{
  public:
    // shape, network and calculator may be empty.
    CAzimuthAttrEvaluator(std::uint32_t startFlag,
                          CMyUnkPtr<CAttributeEvalI> shape,
                          CMyUnkPtr<CAttributeEvalI> network,
                          CMyUnkPtr<CDistanceCalculatorI> calculator);

    // Throws "Not implemented" when the path element or the shape's points cannot be read.
    double GetDouble(std::uint32_t i) override;
    std::int32_t GetInt(std::uint32_t i) override;
    void SetPath(const CMyUnkPtr<CPathI>& path) override;
    void Clear() override;

  protected:
    ~CAzimuthAttrEvaluator() override = default;

  private:
    double FromShape(std::uint32_t i);

    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_hasShape = 0;
    CMyUnkPtr<CAttributeEvalI> m_shape;
    std::uint32_t m_hasNetwork = 0;
    CMyUnkPtr<CAttributeEvalI> m_network;
    std::uint32_t m_start = 1;
    CMyVector<SPointF64> m_points;
    std::uint32_t m_count = 0;
    CMyUnkPtr<CDistanceCalculatorI> m_calculator;
};

// The fields that TURNANGLE and CURVE_ANGLE share: the default value, the element count of the
// bound path and the two azimuth evaluators (bound when both were found).
class CAngleAttrEvaluatorBase
{
  public:
    CAngleAttrEvaluatorBase(std::int32_t defaultValue,
                            CMyUnkPtr<CAttributeEvalI> fromAzimuth,
                            CMyUnkPtr<CAttributeEvalI> toAzimuth);
    CAngleAttrEvaluatorBase(const CAngleAttrEvaluatorBase&) = delete;
    CAngleAttrEvaluatorBase& operator=(const CAngleAttrEvaluatorBase&) = delete;

    bool IsBound() const noexcept { return m_bound != 0; }
    void SetPath(const CMyUnkPtr<CPathI>& path);
    void Clear();

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CAngleAttrEvaluatorBase() = default;

    std::int32_t m_default = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_bound = 0;
    CMyUnkPtr<CAttributeEvalI> m_from;
    CMyUnkPtr<CAttributeEvalI> m_to;
};

// TURNANGLE (value source of CAttributeEvalInt): the turn from element i - 1 into element i,
// FROMAZIMUTH(i) - TOAZIMUTH(i - 1) + 180 in [0, 360) truncated; the default value for element 0,
// past the path, when unbound and when either bearing is missing (-1).
class CTurnAttrEvaluator : public CAngleAttrEvaluatorBase
{
  public:
    using CAngleAttrEvaluatorBase::CAngleAttrEvaluatorBase;
    std::int32_t GetInt(std::uint32_t i);
};

// CURVE_ANGLE (value source of CAttributeEvalFloat): how the element itself turns,
// TOAZIMUTH(i) - FROMAZIMUTH(i) + 180 in [0, 360); the default value when unbound or when either
// bearing is missing (-1).
class CCurveAngleAttrEvaluator : public CAngleAttrEvaluatorBase
{
  public:
    using CAngleAttrEvaluatorBase::CAngleAttrEvaluatorBase;
    double GetDouble(std::uint32_t i);
};
