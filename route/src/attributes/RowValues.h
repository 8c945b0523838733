#pragma once

// Reading the typed values of table rows and selecting rows by lists of ids, as the road-split,
// landmark and signpost readers do. Every reader throws std::runtime_error "Generic exception"
// for a field that cannot be read or holds a value of another type.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "network/CRecBrowserI.h"
#include "network/CRecordI.h"
#include "network/CTableI.h"

#include <cstdint>

namespace rovadel::route::detail
{
// A 32-bit integer value (INT32; a null value reads 0).
std::int32_t ReadInt32(CRecordI& record, std::uint32_t field);
// A double value (FLOAT64; a null value reads 0.0).
double ReadDouble(CRecordI& record, std::uint32_t field);
// A text value ("" for a null one).
CMyString ReadText(CRecordI& record, std::uint32_t field);
// The text trimmed of white space at both ends.
CMyString ReadTrimmedText(CRecordI& record, std::uint32_t field);

// The rows of table whose field name holds one of count ids ("name" IN (ids), repeated ids
// kept). A refused selection throws "Generic exception"; count must not be 0.
CMyUnkPtr<CRecBrowserI>
SelectByIds(CTableI& table, const char16_t* name, const std::uint32_t* ids, std::uint32_t count);

// Two positions (fractions) are equal when they differ by less than 1e-6.
inline constexpr double kPositionTolerance = 1e-6;
inline bool SamePosition(double a, double b) noexcept
{
    const double d = a - b;
    return d < kPositionTolerance && d > -kPositionTolerance;
}
} // namespace rovadel::route::detail
