// The table of the host's SQLite part (SqlitePart.h), registered as the part is loaded.

#include "sqlite/SqlitePart.h"

namespace rovadel::host::detail
{
namespace
{
constexpr SqlitePart kPart = {
    sizeof(SqlitePart), &SnapshotSqliteOf, &QueriesOf, &QueriesOn, &DropGdalExtrasOf,
};

// Registers the table as the library is loaded.
struct Registration
{
    Registration() { RegisterSqlitePart(&kPart); }
} const g_registration;
} // namespace
} // namespace rovadel::host::detail
