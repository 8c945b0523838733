#include "route/ElementEvaluators.h"

#include "core/Utf16Text.h"
#include "route/CDirShapeI.h"
#include "route/RouteMeasures.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace
{
// No bearing.
constexpr double kNoBearing = -1.0;

[[noreturn]] void ThrowNotImplemented() { throw std::runtime_error("Not implemented"); }

const char16_t* TextOf(const CMyString& text) noexcept
{
    return text.IsNull() ? u"" : text.GetText();
}
} // namespace

double NormalizeAngle(double angle, double base) noexcept
{
    if (!std::isfinite(angle) || !std::isfinite(base))
        return angle;
    if (angle >= base && angle < base + 360.0)
        return angle;
    double result = base + std::fmod(angle - base, 360.0);
    if (result < base)
        result += 360.0;
    if (result >= base + 360.0)
        result -= 360.0;
    return result;
}

bool StringListsEqualNoCase(const CMyVector<CMyString>& a, const CMyVector<CMyString>& b)
{
    const std::int32_t count = b.GetSize();
    for (std::int32_t k = 0; k < count; ++k)
    {
        const char16_t* left = k < a.GetSize() ? TextOf(a[k]) : u"";
        if (!TextsEqualIgnoringCase(left, TextOf(b[k])))
            return false;
    }
    return true;
}

// SOURCE_TYPE

CSourceTypeAttrEvaluator::CSourceTypeAttrEvaluator(CMyUnkPtr<CAttributeEvalI> roadGroup)
    : m_roadGroup(std::move(roadGroup))
{
}

std::int32_t CSourceTypeAttrEvaluator::GetInt(std::uint32_t i)
{
    if (!m_roadGroup)
        ThrowNotImplemented();
    const std::int32_t group = m_roadGroup->GetInt(i);
    if (group >= 0 && group <= 6)
        return 0;
    if (group == 10 || group == 11)
        return 1;
    if (group >= 12 && group <= 15)
        return 2;
    return -1;
}

// UTC_SHIFT

double CUTCShiftAttrEvaluator::GetDouble(std::uint32_t i)
{
    if (i >= m_count || !m_path)
        return 0.0;
    CMyUnkPtr<CPathElementI> element;
    if (!m_path->GetElement(i, element) || !element)
        return 0.0;
    SNullableDouble shift;
    if (!element->GetUTCShift(shift) || shift.isNull != 0)
        return 0.0;
    return shift.value;
}

void CUTCShiftAttrEvaluator::SetPath(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    m_count = path ? path->GetElementCount() : 0u;
}

void CUTCShiftAttrEvaluator::Clear()
{
    m_count = 0;
    m_path.Release();
}

// FROMAZIMUTH and TOAZIMUTH

CAzimuthAttrEvaluator::CAzimuthAttrEvaluator(std::uint32_t startFlag,
                                             CMyUnkPtr<CAttributeEvalI> shape,
                                             CMyUnkPtr<CAttributeEvalI> network,
                                             CMyUnkPtr<CDistanceCalculatorI> calculator)
    : m_hasShape(shape ? 1u : 0u), m_shape(std::move(shape)), m_hasNetwork(network ? 1u : 0u),
      m_network(std::move(network)), m_start(startFlag != 0 ? 1u : 0u),
      m_calculator(std::move(calculator))
{
}

double CAzimuthAttrEvaluator::GetDouble(std::uint32_t i)
{
    if (m_hasNetwork != 0)
    {
        bool useNetwork = i >= m_count || !m_path;
        if (!useNetwork)
        {
            CMyUnkPtr<CPathElementI> held;
            const CPathElementI* element = ElementAt(*m_path, i, held);
            if (element == nullptr)
                ThrowNotImplemented();
            useNetwork = m_start != 0 ? element->GetFromPosition() == 0.0
                                      : element->GetToPosition() == 100.0;
        }
        if (useNetwork)
            return m_network->GetDouble(i);
    }
    if (m_hasShape != 0)
        return FromShape(i);
    return kNoBearing;
}

std::int32_t CAzimuthAttrEvaluator::GetInt(std::uint32_t i)
{
    return static_cast<std::int32_t>(GetDouble(i));
}

double CAzimuthAttrEvaluator::FromShape(std::uint32_t i)
{
    CMyUnkPtr<CDirShapeI> shape;
    m_shape->GetShape(i, shape);
    if (!shape || shape->GetShapeType() != kShapeTypePolyline || shape->GetPartCount() != 1)
        return kNoBearing;
    std::uint32_t count = 0;
    if (!shape->QueryPointCount(count))
        ThrowNotImplemented();
    if (count < 2)
        return kNoBearing;
    if (count > 0x7fffffffu / sizeof(SPointF64))
        ThrowNotImplemented();
    m_points.Resize(static_cast<std::int32_t>(count));
    std::uint32_t copied = 0;
    if (!shape->QueryPoints(0, m_points.GetData(), count, copied) || copied != count)
        ThrowNotImplemented();

    // Walk from the end vertex towards the other end.
    const auto vertex = [&](std::uint32_t k) -> const SPointF64&
    { return m_points[static_cast<std::int32_t>(m_start != 0 ? k : count - 1 - k)]; };
    const SPointF64& end = vertex(0);
    std::uint32_t next = 1;
    if (count > 2 && m_calculator)
    {
        double miles = 0.0;
        if (m_calculator->GetDistance(end, vertex(1), miles) && miles < kShortSegmentMiles)
            next = 2;
    }
    while (next < count && vertex(next).x == end.x && vertex(next).y == end.y)
        ++next;
    if (next >= count)
        return kNoBearing;
    double azimuth = kNoBearing;
    if (!GetAzimuth(end, vertex(next), azimuth, m_calculator.Get()))
        return kNoBearing;
    return azimuth;
}

void CAzimuthAttrEvaluator::SetPath(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    m_count = path ? path->GetElementCount() : 0u;
}

void CAzimuthAttrEvaluator::Clear()
{
    m_count = 0;
    m_path.Release();
}

// TURNANGLE and CURVE_ANGLE

CAngleAttrEvaluatorBase::CAngleAttrEvaluatorBase(std::int32_t defaultValue,
                                                 CMyUnkPtr<CAttributeEvalI> fromAzimuth,
                                                 CMyUnkPtr<CAttributeEvalI> toAzimuth)
    : m_default(defaultValue), m_bound(fromAzimuth && toAzimuth ? 1u : 0u),
      m_from(std::move(fromAzimuth)), m_to(std::move(toAzimuth))
{
}

void CAngleAttrEvaluatorBase::SetPath(const CMyUnkPtr<CPathI>& path)
{
    m_count = path ? path->GetElementCount() : 0u;
}

void CAngleAttrEvaluatorBase::Clear() { m_count = 0; }

std::int32_t CTurnAttrEvaluator::GetInt(std::uint32_t i)
{
    if (m_bound == 0 || i == 0 || i >= m_count)
        return m_default;
    const double from = m_from->GetDouble(i);
    const double to = m_to->GetDouble(i - 1);
    // A missing bearing is no angle: answering from it would invent a plausible turn.
    if (from == kNoBearing || to == kNoBearing)
        return m_default;
    return static_cast<std::int32_t>(NormalizeAngle(from - to + 180.0, 0.0));
}

double CCurveAngleAttrEvaluator::GetDouble(std::uint32_t i)
{
    if (m_bound == 0)
        return static_cast<double>(m_default);
    const double to = m_to->GetDouble(i);
    const double from = m_from->GetDouble(i);
    if (from == kNoBearing || to == kNoBearing)
        return static_cast<double>(m_default);
    return NormalizeAngle(to - from + 180.0, 0.0);
}
