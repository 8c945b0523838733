#pragma once

// The host's SQLite-bound code is a library of its own, librovadel_host_sqlite, which the host
// loads (dlopen, from the folder the host library lies in) on first use, like its GDAL part
// (gdal/GdalPart.h): the reads of a GeoPackage snapshot left to SQLite (GpkgSnapshotSqlite.cpp),
// the network store's queries (SqliteQueries.h) and the import's clean-up of GDAL's extras
// (import/GdalExtras.h). A process that reads a network from its file's pages (`rovadel route`)
// never maps SQLite, nor binds its symbols at start.
//
// This is the whole interface between the two, in one table of functions the part hands over when
// it is loaded; the host's callers use the functions of the headers named above, which load it.

#include "geodatabase/GpkgSnapshot.h"
#include "sqlite/SqliteQueries.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace rovadel::host::detail
{
struct SqlitePart
{
    // sizeof(SqlitePart) in the part's build: a part of another build is refused.
    std::size_t size;
    // gdb::snapshot::OpenSnapshotSqlite.
    std::unique_ptr<gdb::snapshot::SnapshotSqlite> (*openSnapshot)(const std::string& path,
                                                                   const unsigned char* bytes,
                                                                   std::size_t size);
    // OpenSqliteQueries and BorrowSqliteQueries.
    std::unique_ptr<SqliteQueries> (*openQueries)(const std::string& path,
                                                  bool inMemory,
                                                  std::vector<unsigned char> bytes);
    std::unique_ptr<SqliteQueries> (*borrowQueries)(sqlite3* db);
    // osm::DropGdalExtras.
    std::string (*dropGdalExtras)(const std::string& path);
};

// The part, loaded on the first call; null, with why, when it cannot be (again at each try).
const SqlitePart* Sqlite(std::string& why);
// The part when it is loaded, else null; never loads it.
const SqlitePart* SqliteIfLoaded() noexcept;
// Called by the part as it is loaded (also when a program links it directly).
void RegisterSqlitePart(const SqlitePart* part) noexcept;

// The part's own functions (SqliteModule.cpp puts them in its table).
std::unique_ptr<gdb::snapshot::SnapshotSqlite>
SnapshotSqliteOf(const std::string& path, const unsigned char* bytes, std::size_t size);
std::unique_ptr<SqliteQueries>
QueriesOf(const std::string& path, bool inMemory, std::vector<unsigned char> bytes);
std::unique_ptr<SqliteQueries> QueriesOn(sqlite3* db);
std::string DropGdalExtrasOf(const std::string& path);
} // namespace rovadel::host::detail
