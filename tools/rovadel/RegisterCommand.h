#pragma once

// rovadel register: the set-up step that writes the COM registration of the installed library's
// classes into the registry store, or removes it.

#include "NetworkCommands.h"

namespace rovadel::tool
{
// rovadel register [--remove] [--library FILE]; --help prints its usage
int RunRegister(const Arguments& arguments);
} // namespace rovadel::tool
