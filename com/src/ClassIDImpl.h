#pragma once

// ClassIDImpl: the IClassID tear-off every object answers.

#include "TearOff.h"
#include "com/IClassID.h"

namespace rovadel::com
{
class ClassIDImpl final : public detail::TearOff<IClassID>
{
  public:
    using TearOff::TearOff;

    // The owner's class id (ITOVUInternalUnknown::GetClassID).
    HRESULT get_CLSID(CLSID* classId) override;
    // ProgIDFromCLSID of the owner's class id, as a new BSTR.
    HRESULT get_ProgID(BSTR* progId) override;
};
} // namespace rovadel::com
