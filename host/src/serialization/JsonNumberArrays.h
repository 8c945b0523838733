#pragma once

// The host's own JSON writer writes an array of numbers in one call: the converter's vertices,
// without a call per coordinate.

#include "host/Json.h"

#include <span>

namespace rovadel::host::detail
{
class JsonNumberArrays
{
  public:
    // The same text, in the same place, as StartArray(nullptr), WriteDouble(nullptr, v) for each
    // value and EndArray(); nothing is written when it fails.
    virtual HRESULT WriteNumberArray(std::span<const double> values) = 0;

  protected:
    ~JsonNumberArrays() = default;
};

// The number arrays of writer when it is the host's own JSON writer; null for any other.
JsonNumberArrays* NumberArraysOf(IJSONWriter2* writer) noexcept;
} // namespace rovadel::host::detail
