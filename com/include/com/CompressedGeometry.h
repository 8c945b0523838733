#pragma once

// The compressed geometry: the text in which compact directions hand a maneuver's polyline to
// light clients, and its XY form for older document versions.
//
// The text is a run of number tokens, each a sign ("+" for zero and above, "-" below) and the
// absolute value in base 32 (digits 0-9 then a-v, no leading zeros), with nothing between them:
//
//   [+0 +1 flags]  xy-factor  dx dy dx dy ...  [| z-factor dz dz ...]  [| m-factor dm dm ...]
//
// The header (flags 1 Z, 2 M, 3 both) is there only for a Z- or M-aware geometry. A factor is the
// whole number of encoded steps per coordinate unit (1 to 2147483647); each delta is a vertex's
// scaled value minus that of the vertex kept before it (0 before the first). An interior vertex
// whose scaled x, y and z equal those of the vertex kept before it is left out, whatever its m. A
// reader recovers a kept vertex as the sum of the deltas up to it divided by the factor.

#include "platform/com/Automation.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"

#include <cstdint>
#include <string>

namespace rovadel::host
{
struct IPointCollection;
}

namespace rovadel::com
{
// The compressed text of geometry's vertices, read through its point collection with its Z and M
// awareness (absent: not aware). xyResolution is the coordinate step (must be greater than 0);
// zResolution and mResolution, used only for an aware geometry, are widened as far as the values
// need to fit in 32 bits. On success *text is a new BSTR, empty for a null geometry, one without
// point collection or without vertices. E_POINTER for a null text; E_INVALIDARG for a resolution
// that is no number or an XY resolution not above 0, and for a scaled coordinate or a delta
// outside the 32-bit range (x and y are never widened to fit); a failing host call answers its
// HRESULT. On failure *text is not written.
HRESULT EncodeCompressedGeometry(double xyResolution,
                                 double zResolution,
                                 double mResolution,
                                 IUnknown* geometry,
                                 BSTR* text) noexcept;

// The Z (M) resolution to encode points with: zResolution widened wherever a vertex's z (m), or
// its difference to the previous vertex's, would not fit in 32 bits with room for the rounding.
// E_POINTER for a null points or resolution; a failing host call answers its HRESULT and
// *resolution is not written.
HRESULT FitZResolution(double zResolution,
                       rovadel::host::IPointCollection* points,
                       double* resolution) noexcept;
HRESULT FitMResolution(double mResolution,
                       rovadel::host::IPointCollection* points,
                       double* resolution) noexcept;

// The opening of a Z or M section, "|" and the factor's token, in a text with room reserved for
// one token of up to three characters per vertex. E_OUTOFMEMORY when that room cannot be had.
HRESULT StartCompressedSection(std::int32_t factor,
                               std::int32_t vertexCount,
                               std::u16string& section) noexcept;

// The XY form of a stored compressed text: without header, Z and M sections. A null text, one that
// does not start with a sign, one whose first token holds a character other than the 32 digits,
// and one whose first token is not zero (no header) come back unchanged; a header with nothing
// after it gives an empty text. E_INVALIDARG for a header that is cut short or holds a character
// other than a digit or a sign, and for a first token without digits; E_POINTER for a null
// xyText. On success *xyText is a new BSTR.
HRESULT MakeXYCompressedGeometry(BSTR text, BSTR* xyText) noexcept;
} // namespace rovadel::com
