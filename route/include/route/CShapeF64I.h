#pragma once

// Read-only two-dimensional shapes with double coordinates: polylines of one or more parts and
// points. Shapes carry x and y only.

#include "core/CMyUnknown.h"

#include <cstdint>

// One vertex.
struct SPointF64
{
    double x = 0.0;
    double y = 0.0;
};

// A bounding box in the order left (minimum x), top (maximum y), right (maximum x), bottom
// (minimum y). The empty envelope is {1, 0, 0, 1}: left > right and bottom > top.
struct SEnvelopeF64
{
    double left = 1.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 1.0;

    bool IsEmpty() const noexcept { return left > right || bottom > top; }
};

// Shape type codes of CShapeF64I::GetShapeType.
inline constexpr std::uint32_t kShapeTypePoint = 0;
inline constexpr std::uint32_t kShapeTypePolyline = 1;
inline constexpr std::uint32_t kShapeTypePolygon = 2;
inline constexpr std::uint32_t kShapeTypeMultipoint = 3;

class CShapeF64I
{
  public:
    virtual ~CShapeF64I() = default;

    // 0 for a point, 1 for a polyline (2 polygon and 3 multipoint for shapes read from tables).
    virtual std::uint32_t GetShapeType() const = 0;
    // The bounding box; a polyline computes it once and keeps it until its vertices change.
    virtual bool QueryEnvelope(SEnvelopeF64& envelope) = 0;
    // The point of a point shape; false for a polyline.
    virtual bool QueryPoint(SPointF64& point) const = 0;
    virtual std::uint32_t GetPartCount() const = 0;
    // The vertex count of part index; false when there is no such part.
    virtual bool GetPartPointCount(std::uint32_t index, std::uint32_t& count) const = 0;
    // The vertex count over all parts; true.
    virtual bool QueryPointCount(std::uint32_t& count) const = 0;
    virtual std::uint32_t GetPointCount() const = 0;
    // Copies min(n, count - start) vertices from start into buffer and tells how many; false when
    // start is not below the vertex count.
    virtual bool QueryPoints(std::uint32_t start,
                             SPointF64* buffer,
                             std::uint32_t n,
                             std::uint32_t& copied) const = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CShapeF64I() = default;
    CShapeF64I(const CShapeF64I&) = default;
    CShapeF64I& operator=(const CShapeF64I&) = default;
};
