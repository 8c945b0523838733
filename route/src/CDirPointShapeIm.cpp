/*
 * Presents a single point, with an optional value, through the directions shape interface. The
 * point object is created by the first SetPoint; until then the shape is empty, counts no parts or
 * points, and the coordinate queries answer false. Afterwards they are forwarded to that object,
 * while the value is kept here and handed out by QueryValues.
 */
#include "CStShpF64Im.h"
#include "core/CMyUnkWrap.h"
#include "route/CDirShapeIm.h"

CDirPointShapeIm::CDirPointShapeIm(bool hasValues) : m_hasValues(hasValues) {}

CDirPointShapeIm::~CDirPointShapeIm() = default;

std::uint32_t CDirPointShapeIm::GetShapeType() const { return kShapeTypePoint; }

// Without a point the envelope is still overwritten with a default one, but the answer is false.
bool CDirPointShapeIm::QueryEnvelope(SEnvelopeF64& envelope)
{
    if (!m_point)
    {
        envelope = SEnvelopeF64{};
        return false;
    }
    return m_point->QueryEnvelope(envelope);
}

bool CDirPointShapeIm::QueryPoint(SPointF64& point) const
{
    return m_point && m_point->QueryPoint(point);
}

std::uint32_t CDirPointShapeIm::GetPartCount() const { return m_point ? 1u : 0u; }

bool CDirPointShapeIm::GetPartPointCount(std::uint32_t index, std::uint32_t& count) const
{
    return m_point && m_point->GetPartPointCount(index, count);
}

bool CDirPointShapeIm::QueryPointCount(std::uint32_t& count) const
{
    count = GetPointCount();
    return true;
}

std::uint32_t CDirPointShapeIm::GetPointCount() const { return m_point ? 1u : 0u; }

bool CDirPointShapeIm::QueryPoints(std::uint32_t start,
                                   SPointF64* buffer,
                                   std::uint32_t n,
                                   std::uint32_t& copied) const
{
    return m_point && m_point->QueryPoints(start, buffer, n, copied);
}

// Only the exact request for one value at position 0 is answered. A shape that has values but no
// point yet answers false, even if SetValue was already called.
bool CDirPointShapeIm::QueryValues(std::uint32_t start, std::uint32_t n, double* values) const
{
    if (!m_hasValues || !m_point || start != 0 || n != 1)
        return false;
    values[0] = m_value;
    return true;
}

bool CDirPointShapeIm::HasValues() const { return m_hasValues; }

bool CDirPointShapeIm::IsEmpty() const { return !m_point; }

// Later calls move the existing point object in place instead of allocating another.
void CDirPointShapeIm::SetPoint(const SPointF64& point)
{
    if (!m_point)
        m_point = MakeMyUnk<CStPtF64Im>(point);
    else
        m_point->SetPoint(point);
}

void CDirPointShapeIm::SetValue(double value) noexcept { m_value = value; }
