#pragma once

// The texts of a stored row read where the row keeps them, without the copy get_Value makes (the
// conventions of host/geodatabase/Tables.h hold). A row may not offer it; a reader asks for it
// once and otherwise reads its values through get_Value.

#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
namespace ids
{
// A stored row's texts read in place (ours).
inline constexpr char kIidRowText[] = "8885DEC3-676C-4118-BF72-689693241A0A";
} // namespace ids

struct IRowText : IUnknown
{
    ROVADEL_INTERFACE(IRowText, ids::kIidRowText);

    // S_OK and the text get_Value gives as VT_BSTR at a field position (null where it gives
    // VT_NULL), valid until the row or its table is next changed; S_FALSE and null when the value
    // is something else or the row copies it on reading.
    virtual HRESULT QueryText(std::int32_t index, const char16_t** text) = 0;
};
} // namespace rovadel::host
