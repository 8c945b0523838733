#pragma once

// GetRegString: reads one REG_SZ value of the registry as text.

#include "platform/win/Registry.h"

#include <string>
#include <string_view>

namespace qm
{
// The value name under key path of hive (an empty name is the default value); fallback when the
// key or value does not exist or is not text.
std::u16string GetRegString(HKEY hive,
                            std::u16string_view path,
                            std::u16string_view name,
                            std::u16string_view fallback = {});
// Writes value name under key path of hive as REG_SZ, creating the key; false on failure.
bool SetRegString(HKEY hive,
                  std::u16string_view path,
                  std::u16string_view name,
                  std::u16string_view value);
} // namespace qm
