/*
 * Implements the plain polyline and the single point. The polyline keeps all vertices in one array
 * and describes its parts by point counts alone, with a compact form for exactly one part. Its
 * setters size first and fill afterwards, and those that touch vertices or parts drop the cached
 * envelope, which the next QueryEnvelope computes again. The point answers the same queries from
 * one stored coordinate pair.
 */
#include "CStShpF64Im.h"

#include "core/Ensure.h"
#include "route/ShapeCutting.h"

#include <algorithm>
#include <new>

namespace
{
// The largest count that fits the signed 32-bit sizes of CMyVector; anything above would turn
// negative in the casts below.
constexpr std::uint32_t kMaxShapeCount = 0x7FFFFFFFu;
}

bool CStShpF64Im::QueryEnvelope(SEnvelopeF64& envelope)
{
    // Computed on first use only. With no vertices, ComputeEnvelope supplies {1, 0, 0, 1}, and
    // that is cached too.
    if (m_envelopeValid == 0)
    {
        ComputeEnvelope(m_points.GetData(), static_cast<std::uint32_t>(m_points.GetSize()),
                        m_envelope);
        m_envelopeValid = 1;
    }
    envelope = m_envelope;
    return true;
}

bool CStShpF64Im::QueryPoint(SPointF64&) const { return false; }

// In the one-part form this is 1 even when there are no vertices.
std::uint32_t CStShpF64Im::GetPartCount() const
{
    return m_multipart == 0 ? 1u : static_cast<std::uint32_t>(m_parts.GetSize());
}

bool CStShpF64Im::GetPartPointCount(std::uint32_t index, std::uint32_t& count) const
{
    if (m_multipart == 0)
    {
        if (index != 0)
            return false;
        count = m_singlePartCount;
        return true;
    }
    if (index >= static_cast<std::uint32_t>(m_parts.GetSize()))
        return false;
    count = m_parts[static_cast<std::int32_t>(index)];
    return true;
}

bool CStShpF64Im::QueryPointCount(std::uint32_t& count) const
{
    count = GetPointCount();
    return true;
}

std::uint32_t CStShpF64Im::GetPointCount() const
{
    return static_cast<std::uint32_t>(m_points.GetSize());
}

// A request reaching past the end is shortened: with 5 vertices, start 3 and n 10 copy 2. A start
// at or past the end answers false and leaves copied unset, even for n 0.
bool CStShpF64Im::QueryPoints(std::uint32_t start,
                              SPointF64* buffer,
                              std::uint32_t n,
                              std::uint32_t& copied) const
{
    const std::uint32_t count = GetPointCount();
    if (start >= count)
        return false;
    copied = std::min(n, count - start);
    std::copy_n(m_points.GetData() + start, copied, buffer);
    return true;
}

void CStShpF64Im::SetPointCount(std::uint32_t n)
{
    m_envelopeValid = 0;
    if (n > kMaxShapeCount)
        throw std::bad_alloc();
    m_points.Resize(static_cast<std::int32_t>(n));
}

void CStShpF64Im::SetPartCount(std::uint32_t n)
{
    m_envelopeValid = 0;
    if (n > kMaxShapeCount)
        throw std::bad_alloc();
    // One part needs no array: its count lives in m_singlePartCount, and the other methods choose
    // between the two by m_multipart.
    if (n == 1)
    {
        m_multipart = 0;
        m_parts.Free();
        return;
    }
    m_multipart = 1;
    m_parts.Resize(0);
    m_parts.Resize(static_cast<std::int32_t>(n));
}

// SetPartCount must come first, since it decides where the count is stored and which indexes
// exist.
void CStShpF64Im::SetPartPointCount(std::uint32_t index, std::uint32_t count)
{
    m_envelopeValid = 0;
    if (m_multipart == 0)
    {
        EnsureImplemented(index == 0);
        m_singlePartCount = count;
        return;
    }
    EnsureImplemented(index < static_cast<std::uint32_t>(m_parts.GetSize()));
    m_parts[static_cast<std::int32_t>(index)] = count;
}

// Writes all n vertices or none, and never grows the array, so SetPointCount must have made room.
// Unlike QueryPoints, a range that is too long is refused, not shortened.
void CStShpF64Im::SetPoints(std::uint32_t start, const SPointF64* points, std::uint32_t n)
{
    const std::uint32_t count = GetPointCount();
    EnsureImplemented(start < count && n <= count - start);
    m_envelopeValid = 0;
    std::copy_n(points, n, m_points.GetData() + start);
}

// The box of a point has no width or height: both corners are the point.
bool CStPtF64Im::QueryEnvelope(SEnvelopeF64& envelope)
{
    envelope = {m_point.x, m_point.y, m_point.x, m_point.y};
    return true;
}

bool CStPtF64Im::QueryPoint(SPointF64& point) const
{
    point = m_point;
    return true;
}

bool CStPtF64Im::GetPartPointCount(std::uint32_t index, std::uint32_t& count) const
{
    if (index != 0)
        return false;
    count = 1;
    return true;
}

bool CStPtF64Im::QueryPointCount(std::uint32_t& count) const
{
    count = 1;
    return true;
}

// Any n of 1 or more copies the one point; n 0 answers false.
bool CStPtF64Im::QueryPoints(std::uint32_t start,
                             SPointF64* buffer,
                             std::uint32_t n,
                             std::uint32_t& copied) const
{
    if (start != 0 || n == 0)
        return false;
    buffer[0] = m_point;
    copied = 1;
    return true;
}
