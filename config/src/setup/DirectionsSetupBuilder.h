#pragma once

// BuildDirectionsSetup: turns a network dataset's directions settings into a directions setup
// and prepares the data sources through which its signposts, road-splits and landmark tables are
// read. Steps run in a fixed order; the first failure ends the build and leaves the caller's setup
// as it was. Failures a user can fix in the network's settings are reported as error information
// of the initialized-data object.

#include "core/CMyUnkPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"

class CDirSetupI;
class CDeferredAoDataSourceCollI;

namespace rovadel::com
{
class UnknownErrorBase;
}

// What the build reads and keeps of the initialized-data object.
struct SDirSetupBuildContext
{
    // The network dataset and the source container as given to the object (either may be null).
    IUnknown* networkDataset = nullptr;
    IUnknown* sourceContainer = nullptr;
    // The object's data sources: created by the first build, replaced when the workspace changes.
    CMyUnkPtr<CDeferredAoDataSourceCollI>* dataSources = nullptr;
    // Where user-facing failures are reported.
    rovadel::com::UnknownErrorBase* errors = nullptr;
};

// On success setup receives the new setup (S_OK); on failure it is left as it was. E_FAIL without
// a source container, E_UNEXPECTED without a network dataset. std::bad_alloc and the setup
// objects' std::runtime_error leave as exceptions.
HRESULT BuildDirectionsSetup(const SDirSetupBuildContext& context, CMyUnkPtr<CDirSetupI>& setup);

// Message ids and codes of the build's user-facing failures.
inline constexpr HRESULT DIRECTIONS_E_INVALID_SETUP = MakeHResult(0x80045028u);
inline constexpr HRESULT DIRECTIONS_E_NO_NAME_FIELDS = MakeHResult(0x80045066u);
inline constexpr HRESULT DIRECTIONS_E_INVALID_NAME_SETUP = MakeHResult(0x80045067u);
