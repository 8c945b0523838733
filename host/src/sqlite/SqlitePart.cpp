/*
 * Reaches the SQLite code through a table of function pointers that its library registers while
 * being loaded. The openers and the clean-up ask Sqlite() for the table, which loads the library
 * when needed, and then forward to one entry. They pass on a failed load differently: the query
 * functions return null and drop the reason, the snapshot reports it through Fail, and
 * DropGdalExtras returns it as its string.
 */
#include "sqlite/SqlitePart.h"

#include "geodatabase/GdbSupport.h"
#include "import/GdalExtras.h"
#include "platform/win/Module.h"

#include <string>

#ifndef ROVADEL_SQLITE_PART
#error "ROVADEL_SQLITE_PART names the host's SQLite part (its soname)"
#endif

namespace rovadel::host
{
namespace detail
{
namespace
{
// A static inside the function is set up on first use, so a registration made from another
// library's static constructor finds it ready.
win::OnDemandLibrary& SqliteLibrary()
{
    static win::OnDemandLibrary& library =
        win::OnDemandLibrary::Of(ROVADEL_SQLITE_PART, sizeof(SqlitePart));
    return library;
}
} // namespace

void RegisterSqlitePart(const SqlitePart* part) noexcept
{
    SqliteLibrary().Register(part, part != nullptr ? part->size : 0);
}

const SqlitePart* SqliteIfLoaded() noexcept
{
    return static_cast<const SqlitePart*>(SqliteLibrary().IfLoaded());
}

const SqlitePart* Sqlite(std::string& why)
{
    // It lies beside this library.
    const void* part = SqliteLibrary().Load(reinterpret_cast<const void*>(&SqliteIfLoaded), why);
    if (part == nullptr)
        why = "SQLite cannot be loaded: " + why;
    return static_cast<const SqlitePart*>(part);
}

std::unique_ptr<SqliteQueries>
OpenSqliteQueries(const std::string& path, bool inMemory, std::vector<unsigned char> bytes)
{
    std::string why;
    const SqlitePart* part = Sqlite(why);
    return part != nullptr ? part->openQueries(path, inMemory, std::move(bytes)) : nullptr;
}

std::unique_ptr<SqliteQueries> BorrowSqliteQueries(sqlite3* db)
{
    std::string why;
    // A null db is answered with null before the library is loaded for it.
    const SqlitePart* part = db != nullptr ? Sqlite(why) : nullptr;
    return part != nullptr ? part->borrowQueries(db) : nullptr;
}
} // namespace detail

namespace gdb::snapshot
{
std::unique_ptr<SnapshotSqlite>
OpenSnapshotSqlite(const std::string& path, const unsigned char* bytes, std::size_t size)
{
    std::string why;
    const detail::SqlitePart* part = detail::Sqlite(why);
    if (part == nullptr)
        Fail(GDB_E_FAILED, "the GeoPackage cannot be read: " + why);
    return part->openSnapshot(path, bytes, size);
}
} // namespace gdb::snapshot

namespace osm
{
std::string DropGdalExtras(const std::string& path)
{
    std::string why;
    const detail::SqlitePart* part = detail::Sqlite(why);
    return part != nullptr ? part->dropGdalExtras(path) : why;
}
} // namespace osm
} // namespace rovadel::host
