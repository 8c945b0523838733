#pragma once

// The identifiers of the host's persistence classes: the property set, the JSON writer, reader and
// converter and the component categories manager's neighbours. Ids marked "ours" name roles that
// have no fixed id of the host; every other id is the host's own and must not change.

#include "platform/com/Guid.h"

// Class ids are compared by value: every module keeps its own copy (no symbol for the loader to
// look up at start).
#pragma GCC visibility push(hidden)

namespace rovadel::host::ids
{
// ---- interfaces: JSON ---------------------------------------------------------------------------
// The JSON writer: objects, arrays, string and boolean members, output and content.
inline constexpr char kIidJsonWriter[] = "1A92EB9A-69CB-4F17-B398-51756D5FB4F7";
// Its extended face: the same first six operations, then integers, doubles, dates, objects and
// arrays.
inline constexpr char kIidJsonWriter2[] = "677FCBB1-C272-4616-B476-2CA3DCE8D292";
// An object that writes itself as a JSON object (and reads itself back).
inline constexpr char kIidJsonObject[] = "6D7E3A0F-78EA-4859-AA1B-0D9245E9128C";
// An array that writes its elements into a JSON array (and reads them back).
inline constexpr char kIidJsonArraySerialize[] = "66A3C6D2-10EB-49AD-8B57-1F9D238DE55E";
// The JSON reader (ours).
inline constexpr char kIidJsonReader[] = "C41E7E5B-9E0D-4C39-8F0A-6B2D5E3A1F47";
// The converter's geometry face: spatial references and geometries as members.
inline constexpr char kIidJsonConverterGeometry[] = "7CC69669-7023-4DD6-9CDC-3A75325673D7";
// The converter's options face.
inline constexpr char kIidJsonConverterOptions[] = "AB718CDF-0C06-4D18-9AA4-A6C54B2BC28C";

// ---- classes ------------------------------------------------------------------------------------
inline constexpr CLSID CLSID_JsonWriter =
    rovadel::com::ParseGuid("BEC303DC-37AE-4EB3-92F5-397E5B6E7509");
// Ours.
inline constexpr CLSID CLSID_JsonReader =
    rovadel::com::ParseGuid("5B0F4C1D-8E2A-4F6B-9D37-A1C2E4F60B18");
inline constexpr CLSID CLSID_JsonConverter =
    rovadel::com::ParseGuid("AD041A31-21A7-4FB7-9309-3836A7333E6C");
// Ours: the property set (named values).
inline constexpr CLSID CLSID_PropertySet =
    rovadel::com::ParseGuid("3E7A9C52-1B4D-4F8E-A6C0-5D2B8F9E1A73");
} // namespace rovadel::host::ids

#pragma GCC visibility pop
