#pragma once

// The shared automation owners under the names the host's own code uses.

#include "platform/com/AutomationOwners.h"

namespace rovadel::host::detail
{
using com::BstrOwner;
using com::NewBstr;
using com::VariantOwner;
} // namespace rovadel::host::detail
