/*
 * Wraps a plain polyline and adds an optional array with one value per vertex. EnsureShape has to
 * run before the setters that forward to the polyline, whereas the queries also work without one
 * and then report an empty polyline. Point counts size both the vertices and the values, which
 * keeps them parallel. CreateDirShape at the end runs the whole sequence for a single-part line.
 */
#include "route/CDirShapeIm.h"

#include "CStShpF64Im.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"

#include <algorithm>
#include <utility>

CDirShapeIm::CDirShapeIm(bool hasValues) : m_hasValues(hasValues) {}

CDirShapeIm::~CDirShapeIm() = default;

std::uint32_t CDirShapeIm::GetShapeType() const
{
    return m_shape ? m_shape->GetShapeType() : kShapeTypePolyline;
}

// A missing polyline still answers true with a default envelope, unlike the point shape, which
// answers false.
bool CDirShapeIm::QueryEnvelope(SEnvelopeF64& envelope)
{
    if (!m_shape)
    {
        envelope = SEnvelopeF64{};
        return true;
    }
    return m_shape->QueryEnvelope(envelope);
}

bool CDirShapeIm::QueryPoint(SPointF64&) const { return false; }

std::uint32_t CDirShapeIm::GetPartCount() const { return m_shape ? m_shape->GetPartCount() : 0u; }

bool CDirShapeIm::GetPartPointCount(std::uint32_t index, std::uint32_t& count) const
{
    return m_shape && m_shape->GetPartPointCount(index, count);
}

bool CDirShapeIm::QueryPointCount(std::uint32_t& count) const
{
    count = GetPointCount();
    return true;
}

std::uint32_t CDirShapeIm::GetPointCount() const { return m_shape ? m_shape->GetPointCount() : 0u; }

bool CDirShapeIm::QueryPoints(std::uint32_t start,
                              SPointF64* buffer,
                              std::uint32_t n,
                              std::uint32_t& copied) const
{
    return m_shape && m_shape->QueryPoints(start, buffer, n, copied);
}

// Copies the full range or nothing. Testing start first keeps count - start from wrapping below
// zero: with 5 values, start 3 and n 2 pass, n 3 is refused. Start 5 with n 0 passes and copies
// nothing.
bool CDirShapeIm::QueryValues(std::uint32_t start, std::uint32_t n, double* values) const
{
    const auto count = static_cast<std::uint32_t>(m_values.GetSize());
    if (!m_hasValues || start > count || n > count - start)
        return false;
    std::copy_n(m_values.GetData() + start, n, values);
    return true;
}

bool CDirShapeIm::HasValues() const { return m_hasValues; }

bool CDirShapeIm::IsEmpty() const { return GetPointCount() == 0; }

// Does nothing when a polyline is already there, so its contents survive repeated calls.
void CDirShapeIm::EnsureShape()
{
    if (!m_shape)
        m_shape = MakeMyUnk<CStShpF64Im>();
}

void CDirShapeIm::EnsureShapeExists() const { EnsureImplemented(static_cast<bool>(m_shape)); }

void CDirShapeIm::SetShapeType(std::uint32_t type)
{
    EnsureShapeExists();
    m_shape->SetShapeType(type);
}

void CDirShapeIm::SetPointCount(std::uint32_t n)
{
    EnsureShapeExists();
    m_shape->SetPointCount(n);
    // The values follow the vertex count here, and SetValues relies on that size for its range
    // check.
    if (m_hasValues)
        m_values.Resize(static_cast<std::int32_t>(n));
}

void CDirShapeIm::SetPartCount(std::uint32_t n)
{
    EnsureShapeExists();
    m_shape->SetPartCount(n);
}

void CDirShapeIm::SetPartPointCount(std::uint32_t index, std::uint32_t count)
{
    EnsureShapeExists();
    m_shape->SetPartPointCount(index, count);
}

void CDirShapeIm::SetPoints(std::uint32_t start, const SPointF64* points, std::uint32_t n)
{
    EnsureShapeExists();
    m_shape->SetPoints(start, points, n);
}

// The range must lie inside the values sized by SetPointCount. The start must be below the count
// even when n is 0, which is stricter than QueryValues.
void CDirShapeIm::SetValues(std::uint32_t start, const double* values, std::uint32_t n)
{
    const auto count = static_cast<std::uint32_t>(m_values.GetSize());
    EnsureImplemented(m_hasValues && start < count && n <= count - start);
    std::copy_n(values, n, m_values.GetData() + start);
}

void CreateDirShape(const SPointF64* points,
                    const double* values,
                    std::uint32_t n,
                    CMyUnkPtr<CDirShapeI>& shape)
{
    EnsureImplemented(n != 0);
    // The presence of the values pointer decides for good whether this shape carries values.
    CMyUnkPtr<CDirShapeIm> created = MakeMyUnk<CDirShapeIm>(values != nullptr);
    created->EnsureShape();
    created->SetPointCount(n);
    // A new polyline starts in multipart mode with no parts, so part 0 does not exist until this
    // call. Setting the part's point count first would be refused.
    created->SetPartCount(1);
    created->SetPartPointCount(0, n);
    created->SetPoints(0, points, n);
    if (values != nullptr)
        created->SetValues(0, values, n);
    // Assigned last, so an exception in the steps above leaves the caller's shape as it was.
    shape = std::move(created);
}
