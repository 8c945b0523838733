// CREATE TABLE statements read for their columns (the geodatabase's ReadCreateTable, how the
// snapshot of a GeoPackage lists a table's columns without SQLite): the input is one statement.
// SQLite runs it in a database of its own (only a table's creation is allowed); a table made, the
// reader must either leave its stored statement to SQLite or give exactly the columns PRAGMA
// table_info gives (names, declared types, NOT NULL, places in the primary key), and the rowid
// column exactly when SQLite makes the primary key the rowid (no index of its own).

#include "geodatabase/SqlitePages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{
using rovadel::host::gdb::ReadCreateTable;
using rovadel::host::gdb::TableDefinition;

// Only the creation of a table (and its own writes of the schema).
int OnlyCreating(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action)
    {
    case SQLITE_CREATE_TABLE:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_READ:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

std::string Text(sqlite3_stmt* s, int column)
{
    const auto* text = sqlite3_column_text(s, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

void Check(bool agree)
{
    if (!agree)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string sql(reinterpret_cast<const char*>(data), size);
    // The reader survives any text.
    ReadCreateTable(sql);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return 0;
    }
    sqlite3_set_authorizer(db, OnlyCreating, nullptr);
    sqlite3_stmt* s = nullptr;
    const bool made = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s,
                                         nullptr) == SQLITE_OK &&
                      s != nullptr && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    std::string name, stored;
    if (made && sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                   -1, &s, nullptr) == SQLITE_OK)
    {
        if (sqlite3_step(s) == SQLITE_ROW)
        {
            name = Text(s, 0);
            stored = Text(s, 1);
        }
        sqlite3_finalize(s);
    }
    const std::optional<TableDefinition> mine =
        stored.empty() ? std::nullopt : ReadCreateTable(stored);
    if (mine)
    {
        int keys = 0, keyColumn = -1;
        std::size_t at = 0;
        Check(sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)",
                                 -1, &s, nullptr) == SQLITE_OK);
        sqlite3_bind_text(s, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
        {
            Check(at < mine->columns.size());
            const auto& c = mine->columns[at];
            Check(c.name == Text(s, 0) && c.declaredType == Text(s, 1) &&
                  c.notNull == (sqlite3_column_int(s, 2) != 0) &&
                  c.primaryKey == sqlite3_column_int(s, 3));
            if (c.primaryKey != 0)
            {
                ++keys;
                keyColumn = static_cast<int>(at);
            }
            ++at;
        }
        sqlite3_finalize(s);
        Check(at == mine->columns.size());
        Check(sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_index_list(?) WHERE origin = 'pk'",
                                 -1, &s, nullptr) == SQLITE_OK);
        sqlite3_bind_text(s, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const bool keyIndex = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
        sqlite3_finalize(s);
        Check(mine->rowidColumn == (keys == 1 && !keyIndex ? keyColumn : -1));
    }
    sqlite3_close(db);
    return 0;
}
