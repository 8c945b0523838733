#pragma once

// The identifiers of the host's arrays: the generic object array, the string array and the
// integer array.
//
// The interface id is kept as text so that the interface declares its own id with
// ROVADEL_INTERFACE(Self, ids::kIid...); the class id is a GUID constant for activation through
// the class registry. Both are the host's own and must not change.

#include "platform/com/Guid.h"

// Class ids are compared by value: every module keeps its own copy (no symbol for the loader to
// look up at start).
#pragma GCC visibility push(hidden)

namespace rovadel::host::ids
{
// ---- interfaces ---------------------------------------------------------------------------------
// Generic object array: count, element by index, add, insert, remove, remove all.
inline constexpr char kIidObjectArray[] = "AAFB54D9-AAF8-11D2-87F3-0000F8751720";
// String array and integer array: count, element, put element, remove, remove all, add, insert.
inline constexpr char kIidStringArray[] = "206216C9-7253-4A4D-92DD-60329FD9D792";
inline constexpr char kIidIntegerArray[] = "54F9FFB6-E91F-11D2-9F81-00C04F8ECE27";

// ---- classes ------------------------------------------------------------------------------------
inline constexpr CLSID CLSID_ObjectArray =
    rovadel::com::ParseGuid("8F2B6061-AB00-11D2-87F4-0000F8751720");
inline constexpr CLSID CLSID_StringArray =
    rovadel::com::ParseGuid("A7F92065-36CE-47B6-A463-4763DA947CC2");
inline constexpr CLSID CLSID_IntegerArray =
    rovadel::com::ParseGuid("98BFB808-E91F-11D2-9F81-00C04F8ECE27");
} // namespace rovadel::host::ids

#pragma GCC visibility pop
