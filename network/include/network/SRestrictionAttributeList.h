#pragma once

// The restriction attributes a solve obeyed, and how each acts: prohibited (never traversed) or
// avoided (made less attractive). The solve-result readers load it per solve from the solver's
// settings and the network dataset's restriction-usage parameters.

#include "core/CMyArray.h"
#include "platform/com/IUnknown.h"
#include "platform/qm/BString.h"

#include <cstdint>

namespace rovadel::host
{
struct INetworkAttribute;
}

struct SRestrictionAttribute
{
    qm::BString name;
    std::uint32_t avoid = 0;
    std::uint32_t prohibit = 0;
};

struct SRestrictionAttributeList
{
    std::uint32_t loaded = 0;
    CMyArray<SRestrictionAttribute> entries;
};

// Refills list from the solver context: for each restriction name of the solver's settings, in
// order, {name, avoid (usage above 1), prohibit (usage below 0, or no usage parameter)}. S_OK;
// E_FAIL when the context gives no solver or no network dataset (a failure or an empty answer),
// E_NOINTERFACE when the solver has no restriction settings or context is no solver context. A
// failed read of a name or a usage ends the walk: the entries read so far stay, the list counts as
// loaded and the failure is answered. E_OUTOFMEMORY when memory runs out.
HRESULT LoadRestrictionAttributeList(SRestrictionAttributeList& list, IUnknown* context);

// Empties the entries and clears the loaded flag.
void ClearRestrictionAttributeList(SRestrictionAttributeList& list);

// The restriction-usage value of attribute: the first parameter of usage kRestrictionUsage with a
// value, converted to a double, into value: 0. 1 when there is none (also for a null attribute or
// one without parameters). A failed parameter read or conversion answers its HRESULT.
HRESULT ReadRestrictionUsageValue(rovadel::host::INetworkAttribute* attribute, double* value);
