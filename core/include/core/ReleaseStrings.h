#pragma once

// Releasing runs of strings at once.

#include "core/CMyArray.h"
#include "core/CMyString.h"

#include <cstdint>

// Releases each of the n strings and leaves it empty (null).
void ReleaseStrings(CMyString* strings, std::uint32_t n) noexcept;
// The same for every string of the array, whose size then becomes 0 (SetSize(0) frees it).
void ReleaseStrings(CMyArray<CMyString>& strings) noexcept;
