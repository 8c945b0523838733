#pragma once

// The words SQLite's SQL reserves (its keywords, as sqlite3_keyword_check tells them), known to the
// page reader without SQLite.

#include <string_view>

namespace rovadel::host::gdb
{
// Whether word (ASCII letters and underscores, any case) is one of SQLite's keywords.
bool IsSqliteKeyword(std::string_view word) noexcept;
} // namespace rovadel::host::gdb
