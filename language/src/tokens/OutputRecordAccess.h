#pragma once

// What the route-reading tokens take from the caller record of the text being generated
// (SDirOutputRecord): the record itself, the item being written and its stretch.

#include "core/CMyUnkPtr.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CLngTokenI;
class CLngTokenResultCache;
class CLngTokenResultI;
class CRouteItemI;
struct CLngGenerationContext;
struct SDirOutputRecord;

// The caller record; null when the context carries none.
SDirOutputRecord* FindOutputRecord(const CLngGenerationContext* context) noexcept;

// The caller record with its items view; throws std::runtime_error "Not implemented" without.
SDirOutputRecord& GetOutputRecord(const CLngGenerationContext* context);

// The item being written and its index. Throws std::runtime_error "Not implemented" without a
// caller record or items view, "Generic exception" when the item cannot be read.
void ReadCurrentItem(const CLngGenerationContext* context,
                     CMyUnkPtr<CRouteItemI>& item,
                     std::uint32_t& index);

// The item's value called name when it is a UINT32; false when the item has none of that type.
bool ReadItemUInt32Value(CRouteItemI& item, const char16_t* name, std::uint32_t& value);

// Where the stretch of item index ends (the next item that is not an event, or the route end);
// false when it cannot be had.
bool FindItemEnd(const SDirOutputRecord& record, std::uint32_t index, SPathPosition& end);

// The measure format generated for value (miles or seconds) in the context's caller record, with
// no string reader and no origin settings; what a format that reads only the value said for the
// same value a moment ago is taken from cache.
void GenerateMeasure(CLngTokenI& format,
                     CLngTokenResultCache& cache,
                     const CLngGenerationContext* context,
                     double value,
                     CMyUnkPtr<CLngTokenResultI>& result);
