#pragma once

// CImpactPosCalc: the element the origin settings name for the item being written, and the
// current item of the caller record that every route-reading token starts from.

#include "core/CMyUnkPtr.h"
#include "language/SOriginSetting.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CDirectionsNetworkI;
class CRouteItemI;
struct CLngGenerationContext;
struct SDirOutputRecord;

// The current item of the context's caller record (SDirOutputRecord); throws std::runtime_error
// "Not implemented" when there is none.
void GetCurrentItem(const CLngGenerationContext* context, CMyUnkPtr<CRouteItemI>& item);

class CImpactPosCalc
{
  public:
    CImpactPosCalc(const SOriginSetting& setting, CMyUnkPtr<CDirectionsNetworkI> network) noexcept;

    // The element index the context's origin settings name: true and element, or false
    // when there is none (no such data, a position inside an edge for a junction, a position
    // before the route's first element or past its last). Throws std::runtime_error "Not
    // implemented" when the current item, its end or a path element cannot be had, or for an
    // unknown origin kind.
    bool Calc(const CLngGenerationContext* context, std::uint32_t& element);
    // Whether a junction of the route lies at the position: at an element's start that is its
    // edge's start, or at its end that is its edge's end.
    bool IsAtJunction(const CLngGenerationContext* context, const SPathPosition& position);

  private:
    SOriginSetting m_setting;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
};
