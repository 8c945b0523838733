#pragma once

// The texts and the line of a stored row read where the row keeps them, without the copies
// get_Value and get_Shape make (the conventions of host/geodatabase/Tables.h hold). A row may not
// offer it; a reader asks for it once and otherwise reads its values through get_Value and its
// shape through get_Shape.

#include "host/geometry/GeometryFactory.h"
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
    // S_OK, the vertices and their count, and whether they carry z, when the shape get_Shape
    // would give is a non-empty polyline of one part: the vertices get_Shape's copy would hold,
    // valid until the row or its table is next changed. S_FALSE, null, 0 and VARIANT_FALSE for
    // any other shape, none, or a row that would have to copy or read it first (a shape already
    // got or put through the row among them).
    virtual HRESULT QueryLine(const Vertex** vertices, std::int32_t* count, VARIANT_BOOL* zAware) = 0;
};
} // namespace rovadel::host
