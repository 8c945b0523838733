#pragma once

// Test support for the page reader of SQLite files (host/src/geodatabase/SqlitePages.h): a table's
// rows as it reads them and as SQLite reads them, in one form, for tests and the fuzz target that
// compare the two. Header-only: its users see the host's sources and link SQLite.
//
//   std::vector<SqliteRow> mine, theirs;
//   ASSERT_TRUE(PageRows(pages, root, mine));
//   ASSERT_TRUE(StatementRows(db, "t", theirs, &failed));

#include "geodatabase/SqlitePages.h"

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace rovadel::test
{
// A value as both readers give it.
struct SqliteCell
{
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;
    bool operator==(const SqliteCell&) const = default;
};

struct SqliteRow
{
    std::int64_t rowid = 0;
    std::vector<SqliteCell> cells;
    bool operator==(const SqliteRow&) const = default;
};

// A record's row as the page reader reads it (every value), added to rows; false when the record
// is out of shape.
inline bool RowOfRecord(std::int64_t rowid,
                        const std::uint8_t* payload,
                        std::size_t size,
                        std::vector<SqliteRow>& rows)
{
    host::gdb::Record record;
    if (!record.Read(payload, size))
        return false;
    SqliteRow& row = rows.emplace_back();
    row.rowid = rowid;
    for (std::size_t i = 0; i < record.Count(); ++i)
    {
        const host::gdb::RecordValue v = record.Value(i);
        SqliteCell& c = row.cells.emplace_back();
        c.type = v.type;
        c.integer = v.type == SQLITE_INTEGER ? v.integer : 0;
        c.real = v.type == SQLITE_FLOAT ? v.real : 0.0;
        if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB)
            c.bytes.assign(reinterpret_cast<const char*>(v.bytes), v.size);
    }
    return true;
}

// The rows of the table b-tree at root as the page reader reads them (every record's values);
// false when it declines.
inline bool PageRows(host::gdb::SqlitePages& pages, std::uint32_t root, std::vector<SqliteRow>& rows)
{
    return pages.ForEachRow(root,
                            [&](std::int64_t rowid, const std::uint8_t* payload, std::size_t size)
                            { return RowOfRecord(rowid, payload, size, rows); });
}

// The table's rows as SQLite reads them (SELECT _rowid_, *), each value as its own type; false
// when the statement cannot be made or a column's name would shadow the rowid. failed: SQLite
// failed before the last row.
inline bool StatementRows(sqlite3* db,
                          const std::string& table,
                          std::vector<SqliteRow>& rows,
                          bool* failed)
{
    *failed = false;
    std::string quoted = "\"";
    for (const char c : table)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT _rowid_, * FROM " + quoted).c_str(), -1, &s, nullptr) !=
        SQLITE_OK)
    {
        sqlite3_finalize(s);
        return false;
    }
    for (int i = 1; i < sqlite3_column_count(s); ++i)
        if (sqlite3_stricmp(sqlite3_column_name(s, i), "_rowid_") == 0)
        {
            sqlite3_finalize(s);
            return false;
        }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    {
        SqliteRow& row = rows.emplace_back();
        row.rowid = sqlite3_column_int64(s, 0);
        for (int i = 1; i < sqlite3_column_count(s); ++i)
        {
            SqliteCell& c = row.cells.emplace_back();
            c.type = sqlite3_column_type(s, i);
            if (c.type == SQLITE_INTEGER)
                c.integer = sqlite3_column_int64(s, i);
            else if (c.type == SQLITE_FLOAT)
                c.real = sqlite3_column_double(s, i);
            else if (c.type != SQLITE_NULL)
            {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(s, i));
                c.bytes.assign(data == nullptr ? "" : data,
                               static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
            }
        }
    }
    *failed = rc != SQLITE_DONE;
    sqlite3_finalize(s);
    return true;
}
} // namespace rovadel::test
