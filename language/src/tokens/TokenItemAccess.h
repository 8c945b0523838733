#pragma once

// What the route-reading tokens share: the caller record of the text being written, the items of
// that record read with the failure each token reports, the item's named unsigned values, the
// hand-back of a maneuver type, and route points at path positions.

#include "core/CMyUnkPtr.h"
#include "route/CShapeF64I.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CDirectionsNetworkI;
class CLngTokenI;
class CLngTokenResultCache;
class CLngTokenResultI;
class CRouteItemI;
struct CLngGenerationContext;
struct SDirOutputRecord;

namespace detail
{

// The failure a token reports when data it needs cannot be had.
enum class ETokenFailure
{
    NotImplemented,  // "Not implemented"
    UserError,       // "User erro."
    GenericException // "Generic exception"
};

[[noreturn]] void ThrowTokenFailure(ETokenFailure failure);

// The caller record of the context, with its items and path; throws failure when either is
// missing.
const SDirOutputRecord& OutputRecordOf(const CLngGenerationContext* context, ETokenFailure failure);

// The current item of the record and its index; throws failure when the index is not below the
// count or the item cannot be read.
void ReadCurrentItem(const SDirOutputRecord& record,
                     ETokenFailure failure,
                     CMyUnkPtr<CRouteItemI>& item,
                     std::uint32_t& index);

// Item index of the record; throws failure when it cannot be read.
void ReadItemAt(const SDirOutputRecord& record,
                std::uint32_t index,
                ETokenFailure failure,
                CMyUnkPtr<CRouteItemI>& item);

// The item's named value when it is of the UINT32 type; false otherwise (value untouched).
bool GetItemUInt32(CRouteItemI& item, const char16_t* name, std::uint32_t& value);

// The element of the road an item speaks of: the road its maneuver ends on ("MANEUVER_END_ROAD")
// when it has one, else its position's element.
std::uint32_t ItemRoadElement(CRouteItemI& item);

// Where the stretch of the current item ends (the next item that is not an event, else the route
// end); throws "User erro." when there is none.
SPathPosition NextItemPosition(const SDirOutputRecord& record, std::uint32_t index);

// The point of the route line at position: the SHAPE value of its element at its fraction, cut
// with the record's shape buffer. Throws "Not implemented" when the element has no shape, "User
// erro." when the shape cannot be read.
SPointF64 GetRoutePointAtPosition(const SDirOutputRecord& record,
                                  CDirectionsNetworkI& network,
                                  std::uint32_t shapeAttribute,
                                  const SPathPosition& position);

// The maneuver type a chosen sector or case gives the item: stored in the item's "GenerateData",
// joined with a turn already stored there into the compound turn types. Does nothing when the
// item has no generation data.
void SetGeneratedManeuverType(CRouteItemI& item, std::uint32_t type);

// The result of a held token: the shared empty result for an empty pair, else the token's result
// marked variable.
void GenerateSubToken(const CMyUnkPtr<CLngTokenI>& token,
                      const CLngGenerationContext* context,
                      CLngTokenResultCache& cache,
                      CMyUnkPtr<CLngTokenResultI>& result);

} // namespace detail
