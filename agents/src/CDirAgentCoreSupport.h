#pragma once

// Helpers the agent core's files share: comparison of names as the host compares them, the
// length units of directions, copies into BSTRs.

#include "com/NameTables.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/win/Crt.h"

namespace rovadel::agents::detail
{
// Whether two names are equal ignoring letter case; null counts as empty.
inline bool SameIgnoringCase(const char16_t* a, const char16_t* b)
{
    return crt::wcsicmp(a != nullptr ? a : u"", b != nullptr ? b : u"") == 0;
}

// The length units the directions can be given in: feet, yards, miles, nautical miles, metres
// and kilometres.
inline bool IsDirectionsLengthUnit(std::int32_t units)
{
    switch (units)
    {
    case tovuRVUFeet:
    case tovuRVUYards:
    case tovuRVUMiles:
    case tovuRVUNauticalMiles:
    case tovuRVUMeters:
    case tovuRVUKilometers:
        return true;
    default:
        return false;
    }
}

inline bool IsEmptyText(const char16_t* text) { return text == nullptr || text[0] == u'\0'; }

// *out = a new BSTR of text: S_OK, E_OUTOFMEMORY when it cannot be made.
inline HRESULT CopyText(const char16_t* text, BSTR* out)
{
    *out = SysAllocString(text != nullptr ? text : u"");
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}
} // namespace rovadel::agents::detail
