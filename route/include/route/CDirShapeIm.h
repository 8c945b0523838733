#pragma once

// The direction shapes that builders fill: the polyline shape CDirShapeIm and the point shape
// CDirPointShapeIm. Both are made as CMyUnkWrap<T> (MakeMyUnk<T>(...)). The table layer builds
// them from host geometries, shape cutting and unions from other shapes.

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CDirShapeI.h"

#include <cstdint>

class CStShpF64Im;
class CStPtF64Im;

// A polyline (or, read from a table, a multipoint or polygon) with optional per-vertex values.
// Until EnsureShape runs it holds no inner polyline and answers as an empty polyline.
class CDirShapeIm : public CDirShapeI
{
  public:
    explicit CDirShapeIm(bool hasValues = false);
    ~CDirShapeIm() override;

    std::uint32_t GetShapeType() const override;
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
    bool QueryValues(std::uint32_t start, std::uint32_t n, double* values) const override;
    bool HasValues() const override;
    bool IsEmpty() const override;

    // Creates the inner polyline when there is none.
    void EnsureShape();
    // The shape type code answered by GetShapeType (kShapeType...).
    void SetShapeType(std::uint32_t type);
    // Sizes the vertices (and the values when the shape has values). Above 0x7FFFFFFF, or more
    // than memory allows: std::bad_alloc.
    void SetPointCount(std::uint32_t n);
    // 1 makes the shape single-part; any other n multipart with n part entries (each 0).
    // Above 0x7FFFFFFF: std::bad_alloc.
    void SetPartCount(std::uint32_t n);
    // The vertex count of part index; "Not implemented" when there is no such part.
    void SetPartPointCount(std::uint32_t index, std::uint32_t count);
    // Copies n vertices to positions start..start + n - 1; "Not implemented" unless the range lies
    // within the vertices.
    void SetPoints(std::uint32_t start, const SPointF64* points, std::uint32_t n);
    // Copies n values to positions start..start + n - 1; "Not implemented" unless the shape has
    // values and the range lies within them.
    void SetValues(std::uint32_t start, const double* values, std::uint32_t n);

  private:
    void EnsureShapeExists() const;

    bool m_hasValues;
    CMyUnkPtr<CStShpF64Im> m_shape;
    CMyVector<double> m_values;
};

// A point shape with an optional value. Without an inner point it is empty.
class CDirPointShapeIm : public CDirShapeI
{
  public:
    explicit CDirPointShapeIm(bool hasValues = false);
    ~CDirPointShapeIm() override;

    std::uint32_t GetShapeType() const override;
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
    bool QueryValues(std::uint32_t start, std::uint32_t n, double* values) const override;
    bool HasValues() const override;
    bool IsEmpty() const override;

    // Sets the point, creating the inner point when there is none.
    void SetPoint(const SPointF64& point);
    // The point's value (kept only when the shape has values).
    void SetValue(double value) noexcept;

  private:
    bool m_hasValues;
    CMyUnkPtr<CStPtF64Im> m_point;
    double m_value = 0.0;
};

// A new single-part direction shape of n vertices, with the values when given (one per vertex).
// n = 0 throws "Not implemented".
void CreateDirShape(const SPointF64* points,
                    const double* values,
                    std::uint32_t n,
                    CMyUnkPtr<CDirShapeI>& shape);
