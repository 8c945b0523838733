#pragma once

// Queries on a GeoPackage file's SQLite connection for the host's readers of stored tables beside
// the geodatabase's (the network's stored topology), each row's values as the page reader gives
// them (gdb::RecordValue, SqlitePages.h).

#include "geodatabase/SqlitePages.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace rovadel::host::detail
{
class SqliteQueries
{
  public:
    using RowFunction = std::function<bool(const std::vector<gdb::RecordValue>&, std::size_t)>;

    virtual ~SqliteQueries() = default;
    // Runs the query and hands each row's values (valid during the call) with its index to read
    // in turn; false when the query fails or read refuses a row (returns false). prepared, when
    // asked, tells whether SQLite took the query (a query of columns the table lacks it does not).
    virtual bool Rows(const char* query, const RowFunction& read, bool* prepared) = 0;
};

// Queries on a read-only connection of their own to the file at path, or to bytes of a file of
// GDAL's memory (inMemory); null when SQLite does not open it.
std::unique_ptr<SqliteQueries>
OpenSqliteQueries(const std::string& path, bool inMemory, std::vector<unsigned char> bytes);
// Queries on a connection that outlives them.
std::unique_ptr<SqliteQueries> BorrowSqliteQueries(sqlite3* db);
} // namespace rovadel::host::detail
