#pragma once

// The shape of a network element, a source feature or a direction item: a read-only shape that may
// carry one value (a height) per vertex.

#include "route/CShapeF64I.h"

#include <cstdint>

class CDirShapeI : public CShapeF64I
{
  public:
    // Copies n per-vertex values from start into values: true; false when the shape has no values
    // or the range does not lie within them (nothing is written then).
    virtual bool QueryValues(std::uint32_t start, std::uint32_t n, double* values) const = 0;
    // Whether the shape carries one value per vertex.
    virtual bool HasValues() const = 0;
    // True when the shape holds no vertex.
    virtual bool IsEmpty() const = 0;
};
