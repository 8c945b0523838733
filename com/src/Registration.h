#pragma once

// Self-registration: the COM registration of every class of the object map under
// HKEY_CLASSES_ROOT of the registry store, and its removal (tovuDllRegisterServer and
// tovuDllUnregisterServer).
//
// For a class N with CLSID G (its text "{XXXXXXXX-XXXX-...}") and ProgIDs P = "tovuRovadel.N" and
// P1 = P + ".1", registration writes (every value REG_SZ):
//
//   CLSID\G                             (default) = P
//   CLSID\G\InprocServer32              (default) = the module's file path
//                                       "ThreadingModel" = "Apartment"
//   CLSID\G\VersionIndependentProgID    (default) = P
//   CLSID\G\ProgID                      (default) = P1
//   CLSID\G\TypeLib                     (default) = kTypeLibId
//   P                                   (default) = P
//   P\CLSID, P\CurVer                   (default) = G, P1
//   P1, P1\CLSID                        (default) = P, G
//
// and records through the component categories manager that every class implements
// CATID_Programmable, and each class the categories of its map entry (the agents
// CATID_RVDirectionsAgents). Removal takes out each class's own categories, its CLSID key and
// both ProgID keys; CATID_Programmable is left to go with the CLSID key.
//
// Every key path passes through MapSxSRegistryPath, and a call under HKEY_LOCAL_MACHINE that fails
// for a rewritten path is tried again under HKEY_CURRENT_USER.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/win/Registry.h"

#include <string>

namespace rovadel::com
{
struct ObjectMapEntry;

// The type library every class names.
inline constexpr char16_t kTypeLibId[] = u"{9B4F73F7-90C0-11D5-A6C3-0008C7DF88AB}";

// Registers every class of the object map, in map order, stopping at the first failure (the keys
// written until then stay): SELFREG_E_CLASS when a key or value cannot be written or
// CATID_Programmable not recorded, E_FAIL when an entry's own category cannot be recorded; S_OK.
// A class registered again gets the same keys: its old keys are removed first.
HRESULT RegisterObjectMap() noexcept;
// Removes the registration of every class of the object map, stopping at the first failure:
// E_FAIL when a category cannot be taken out, SELFREG_E_CLASS when the keys cannot be removed. A
// class that is not registered is no failure.
HRESULT UnregisterObjectMap() noexcept;

// The registration of one entry with the module's file path: its class keys (RegisterClassKey),
// its ProgID keys and CATID_Programmable. SELFREG_E_CLASS on failure. Throws std::bad_alloc.
HRESULT RegisterProgIDs(const ObjectMapEntry& entry, const std::u16string& modulePath);
// The keys CLSID\G and CLSID\G\InprocServer32 of an entry, after removing what an older
// registration of the class left. SELFREG_E_CLASS on failure. Throws std::bad_alloc.
HRESULT RegisterClassKey(const ObjectMapEntry& entry, const std::u16string& modulePath);

// Removes the keys of class clsid: CLSID\G with everything under it, then <prefix>.<part> and
// <prefix>.<part>.1, where part is name after its first "." (all of name without one) and prefix
// the registered ProgID (ProgIDFromCLSID) up to its first ".". True when every key is gone, also
// when the class was not registered or a key was already missing; false when a key that exists
// cannot be removed. Throws std::bad_alloc.
bool RemoveProgIDKeys(const char16_t* name, REFCLSID clsid);

// RegCreateKeyEx (class "", options 0, KEY_READ | KEY_WRITE) and RegOpenKeyEx (KEY_ALL_ACCESS) of
// the mapped path under parent; for a rewritten path that fails under HKEY_LOCAL_MACHINE, the
// same under HKEY_CURRENT_USER. The registry's answer. Throw std::bad_alloc.
LSTATUS CreateRegKeyMapped(HKEY parent, const char16_t* path, HKEY* key);
LSTATUS OpenRegKeyMapped(HKEY parent, const char16_t* path, HKEY* key);
// Deletes the key path under parent with every key below it (depth first), the last step under
// HKEY_CURRENT_USER for a rewritten path that cannot be deleted under HKEY_LOCAL_MACHINE.
// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when the key does not exist, or the registry's failure.
// Throws std::bad_alloc.
LSTATUS DeleteRegKeyTree(HKEY parent, const char16_t* path);

// The side-by-side form of a registry path: a path under "SOFTWARE\TOVU" (or "\SOFTWARE\TOVU",
// compared ignoring case, ending at a key boundary) goes under "SOFTWARE\TOVU\<key>", where key is
// the current installation's product text followed by its version text (qm::TOVUSxS). *mapped gets
// the path to use; the answer is whether it differs from path. Paths elsewhere, paths already
// under the installation's key, and every path while the key is empty are kept as they are. A null
// path gives an empty *mapped and false. Throws std::bad_alloc.
bool MapSxSRegistryPath(const char16_t* path, std::u16string* mapped);
} // namespace rovadel::com
