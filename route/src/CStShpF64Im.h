/*
 * Declares the two plain shapes that the directions shapes wrap: a polyline with vertices and
 * parts, and a single point. Both answer the same read interface, so callers need not know which
 * they hold. A polyline is built by sizing its vertices and parts before filling them.
 */
#pragma once

// The plain polyline behind CDirShapeIm: vertices, parts and a cached envelope.

#include "core/CMyVector.h"
#include "route/CShapeF64I.h"

#include <cstdint>

class CStShpF64Im : public CShapeF64I
{
  public:
    std::uint32_t GetShapeType() const override { return m_shapeType; }
    // Not const, because it may fill the cached envelope.
    bool QueryEnvelope(SEnvelopeF64& envelope) override;
    bool QueryPoint(SPointF64& point) const override;
    std::uint32_t GetPartCount() const override;
    bool GetPartPointCount(std::uint32_t index, std::uint32_t& count) const override;
    bool QueryPointCount(std::uint32_t& count) const override;
    std::uint32_t GetPointCount() const override;
    bool QueryPoints(std::uint32_t start,
                     SPointF64* buffer,
                     std::uint32_t n,
                     std::uint32_t& copied) const override;

    // Leaves the cached envelope valid, since the box depends on the vertices alone.
    void SetShapeType(std::uint32_t type) noexcept { m_shapeType = type; }
    // Throws std::bad_alloc above 0x7FFFFFFF or when memory fails.
    void SetPointCount(std::uint32_t n);
    void SetPartCount(std::uint32_t n);
    void SetPartPointCount(std::uint32_t index, std::uint32_t count);
    void SetPoints(std::uint32_t start, const SPointF64* points, std::uint32_t n);

  private:
    CMyVector<SPointF64> m_points;
    // Nonzero means m_parts holds the counts. It starts so with m_parts empty, so a new polyline
    // has no parts until SetPartCount runs.
    std::uint32_t m_multipart = 1;
    // The point count of the only part, read just while m_multipart is 0.
    std::uint32_t m_singlePartCount = 0;
    CMyVector<std::uint32_t> m_parts;
    std::uint32_t m_shapeType = kShapeTypePolyline;
    // Zero means m_envelope is out of date; each change to the vertices must reset it.
    std::uint32_t m_envelopeValid = 0;
    SEnvelopeF64 m_envelope;
};

// A single point.
class CStPtF64Im : public CShapeF64I
{
  public:
    explicit CStPtF64Im(const SPointF64& point = {}) noexcept : m_point(point) {}

    std::uint32_t GetShapeType() const override { return kShapeTypePoint; }
    bool QueryEnvelope(SEnvelopeF64& envelope) override;
    bool QueryPoint(SPointF64& point) const override;
    std::uint32_t GetPartCount() const override { return 1; }
    bool GetPartPointCount(std::uint32_t index, std::uint32_t& count) const override;
    bool QueryPointCount(std::uint32_t& count) const override;
    std::uint32_t GetPointCount() const override { return 1; }
    bool QueryPoints(std::uint32_t start,
                     SPointF64* buffer,
                     std::uint32_t n,
                     std::uint32_t& copied) const override;

    // No cache to reset here, as the point's envelope is built on each query.
    void SetPoint(const SPointF64& point) noexcept { m_point = point; }

  private:
    SPointF64 m_point;
};
