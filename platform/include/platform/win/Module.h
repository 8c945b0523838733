#pragma once

// Module handles: the loaded shared object (or program) a piece of code belongs to.

#include "platform/win/Types.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;

// The full path of the module (UTF-16) into buffer of size units, cut to fit and always
// NUL-terminated; answers the length copied without the NUL, 0 on failure. A null module is the
// program itself.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// Nothing to switch off on this platform; TRUE.
BOOL DisableThreadLibraryCalls(HMODULE module);

namespace rovadel::win
{
// The module that holds address (a function or variable of it); null when none does.
HMODULE ModuleOfAddress(const void* address);
} // namespace rovadel::win
