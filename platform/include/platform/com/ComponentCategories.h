#pragma once

// The standard component categories manager: which classes implement (or require) which
// categories, kept in the registry store under HKEY_CLASSES_ROOT as on Windows:
//
//   Component Categories\{catid}                            "<lcid in hex>" = description
//   CLSID\{clsid}\Implemented Categories\{catid}            (a key)
//   CLSID\{clsid}\Required Categories\{catid}               (a key)
//
// The class is in the process's class registry (CLSID_StdComponentCategoriesMgr) from the moment
// the platform library is loaded.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

using CATID = GUID;
using REFCATID = const CATID&;

inline constexpr CLSID CLSID_StdComponentCategoriesMgr =
    rovadel::com::ParseGuid("0002E005-0000-0000-C000-000000000046");
// The category of classes that may be created and driven by name (programmable objects).
inline constexpr CATID CATID_Programmable =
    rovadel::com::ParseGuid("40FC6ED5-2438-11CF-A3DB-080036F12502");

struct CATEGORYINFO
{
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

struct ICatRegister : IUnknown
{
    ROVADEL_INTERFACE(ICatRegister, "0002E012-0000-0000-C000-000000000046");

    // Records the categories with their descriptions (one value per locale).
    virtual HRESULT RegisterCategories(ULONG count, const CATEGORYINFO* categories) = 0;
    // Removes the categories' descriptions (a category not recorded is no failure).
    virtual HRESULT UnRegisterCategories(ULONG count, const CATID* categories) = 0;
    // Records that clsid implements each category.
    virtual HRESULT
    RegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) = 0;
    // Removes those records; the "Implemented Categories" key goes when it is left empty. A
    // record that does not exist is no failure.
    virtual HRESULT
    UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) = 0;
    virtual HRESULT
    RegisterClassReqCategories(REFCLSID clsid, ULONG count, const CATID* categories) = 0;
    virtual HRESULT
    UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, const CATID* categories) = 0;
};

namespace rovadel::com
{
// Whether the registry store records clsid as implementing category.
bool IsClassOfCategory(REFCLSID clsid, REFCATID category);
// Puts the manager (back) into the class registry; done when the library loads.
HRESULT RegisterComponentCategoriesManager();
} // namespace rovadel::com
