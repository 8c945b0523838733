#pragma once

// The identifiers of the host's generic object array.
//
// The interface id is kept as text so that the interface declares its own id with
// ROVADEL_INTERFACE(Self, ids::kIid...); the class id is a GUID constant for activation through
// the class registry. Both are the host's own and must not change.

#include "platform/com/Guid.h"

namespace rovadel::host::ids
{
// ---- interfaces ---------------------------------------------------------------------------------
// Generic object array: count, element by index, add, insert, remove, remove all.
inline constexpr char kIidObjectArray[] = "AAFB54D9-AAF8-11D2-87F3-0000F8751720";

// ---- classes ------------------------------------------------------------------------------------
inline constexpr CLSID CLSID_ObjectArray =
    rovadel::com::ParseGuid("8F2B6061-AB00-11D2-87F4-0000F8751720");
} // namespace rovadel::host::ids
