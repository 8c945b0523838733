#pragma once

// Creation of the traversal result elements a direction item covers
// (RVStreetDirectionsResultElement, which has no class factory: only the module's own code creates
// it).

#include "com/IRVTraversalResultElement.h"

#include <cstdint>

namespace rovadel::com
{
// A new element with the four values and fractions 0.0 and 1.0; *element holds its one reference.
// E_POINTER for a null out pointer, E_OUTOFMEMORY when it cannot be allocated.
HRESULT CreateResultElement(std::int32_t value1,
                            std::int32_t value2,
                            std::int32_t value3,
                            std::int32_t value4,
                            IRVTraversalResultElement** element) noexcept;
} // namespace rovadel::com
