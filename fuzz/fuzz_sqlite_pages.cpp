// The rows of SQLite files read straight from their pages (the geodatabase's SqlitePages): the
// input is a database file. Besides surviving any bytes, the reader must agree with SQLite: every
// table it reads (not declining) gives the rows SQLite's own reading gives, rowid by rowid and
// value by value (but for an INTEGER PRIMARY KEY, which SQLite reads as the rowid), and SQLite
// reads that table without an error. A table whose records hold fewer
// values than its columns is left out (the snapshot reads those through SQLite). A row found by
// its rowid is the one the walk gave; and the schema's table, where the reader reads it, gives the
// rows SQLite reads from sqlite_master.

#include "geodatabase/SqlitePages.h"
#include "support/geodatabase/SqliteRows.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using rovadel::host::gdb::Record;
using rovadel::host::gdb::SqlitePages;
using rovadel::test::SqliteCell;
using rovadel::test::SqliteRow;

bool SameCell(const SqliteCell& mine, const SqliteCell& sqlite)
{
    if (mine.type == SQLITE_INTEGER && sqlite.type == SQLITE_FLOAT)
        return static_cast<double>(mine.integer) == sqlite.real; // a column of REAL affinity
    if (mine.type == SQLITE_FLOAT && sqlite.type == SQLITE_FLOAT)
        return std::memcmp(&mine.real, &sqlite.real, sizeof mine.real) == 0;
    return mine == sqlite;
}

// The column of a table that is its rowid (an INTEGER PRIMARY KEY, which SQLite reads as the rowid
// whatever its record holds); -1 when none.
int RowidColumn(sqlite3* db, const std::string& table)
{
    sqlite3_stmt* s = nullptr;
    int column = -1;
    int keys = 0;
    if (sqlite3_prepare_v2(db, "SELECT cid, upper(type) = 'INTEGER' FROM pragma_table_info(?) "
                               "WHERE pk > 0",
                           -1, &s, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
        {
            ++keys;
            if (sqlite3_column_int(s, 1) != 0)
                column = sqlite3_column_int(s, 0);
        }
    }
    sqlite3_finalize(s);
    return keys == 1 ? column : -1;
}

void Check(bool agree)
{
    if (!agree)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 100 || size > (1u << 22))
        return 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return 0;
    }
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(size));
    if (image == nullptr)
    {
        sqlite3_close(db);
        return 0;
    }
    std::memcpy(image, data, size);
    if (sqlite3_deserialize(db, "main", image, static_cast<sqlite3_int64>(size),
                            static_cast<sqlite3_int64>(size),
                            SQLITE_DESERIALIZE_READONLY | SQLITE_DESERIALIZE_FREEONCLOSE) !=
        SQLITE_OK)
    {
        sqlite3_close(db);
        return 0;
    }
    std::vector<std::pair<std::string, std::int64_t>> tables;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, rootpage FROM sqlite_master WHERE type = 'table'", -1,
                           &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
        {
            const auto* name = sqlite3_column_text(s, 0);
            if (name != nullptr && sqlite3_column_type(s, 1) == SQLITE_INTEGER)
                tables.emplace_back(reinterpret_cast<const char*>(name),
                                    sqlite3_column_int64(s, 1));
        }
    sqlite3_finalize(s);

    std::optional<SqlitePages> pages = SqlitePages::Open(
        [&](std::int64_t offset, std::size_t bytes, std::uint8_t* into)
        {
            if (offset < 0 || static_cast<std::uint64_t>(offset) + bytes > size)
                return false;
            std::memcpy(into, data + offset, bytes);
            return true;
        },
        static_cast<std::int64_t>(size));
    // Without a table's name the page reader still walks every page as a root.
    if (pages)
        for (std::uint32_t page = 2; page <= size / 512 && page < 64; ++page)
            pages->ForEachRow(page,
                              [](std::int64_t, const std::uint8_t* payload, std::size_t bytes)
                              {
                                  Record record;
                                  if (!record.Read(payload, bytes))
                                      return false;
                                  for (std::size_t i = 0; i < record.Count(); ++i)
                                      record.Value(i);
                                  return true;
                              });
    // A walk keeping its pages: the payloads it leaves in them are the walk's after the walk
    // and after other reads (a spilled one copied during its call).
    if (pages)
        for (std::uint32_t page = 2; page <= size / 512 && page < 16; ++page)
        {
            std::vector<SqlitePages::PageRun> runs;
            std::vector<std::pair<const std::uint8_t*, std::size_t>> kept;
            std::vector<std::vector<std::uint8_t>> seen;
            pages->ForEachKeptRow(
                page,
                [&](std::int64_t, const std::uint8_t* payload, std::size_t bytes)
                {
                    seen.emplace_back(payload, payload + bytes);
                    kept.emplace_back(pages->PayloadSpilled() ? nullptr : payload, bytes);
                    return true;
                },
                runs);
            pages->ForEachRow(page, [](std::int64_t, const std::uint8_t*, std::size_t)
                              { return true; });
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (kept[i].first != nullptr && kept[i].second > 0)
                    Check(std::memcmp(kept[i].first, seen[i].data(), kept[i].second) == 0);
            // Every payload kept by rowid, a spilled one too, holds the same bytes after another
            // walk (rowids bounded: the payloads are kept by rowid).
            std::vector<SqlitePages::KeptPayload> byRowid;
            std::vector<SqlitePages::PageRun> keptRuns;
            std::size_t rows = 0;
            if (pages->KeepPayloads(page, std::int64_t{1} << 20, byRowid, rows, keptRuns))
            {
                pages->ForEachRow(page, [](std::int64_t, const std::uint8_t*, std::size_t)
                                  { return true; });
                Check(rows == seen.size());
                std::size_t i = 0;
                for (const SqlitePages::KeptPayload& k : byRowid)
                    if (k.payload != nullptr && i < seen.size())
                    {
                        Check(k.size == seen[i].size());
                        Check(k.size == 0 || std::memcmp(k.payload, seen[i].data(), k.size) == 0);
                        ++i;
                    }
            }
        }
    if (pages)
    {
        std::vector<SqliteRow> schema;
        bool failed = false;
        if (pages->ForEachSchemaRow(
                [&](std::int64_t rowid, const std::uint8_t* payload, std::size_t bytes)
                { return rovadel::test::RowOfRecord(rowid, payload, bytes, schema); }))
        {
            std::vector<SqliteRow> theirs;
            if (rovadel::test::StatementRows(db, "sqlite_master", theirs, &failed) && !failed)
                Check(schema == theirs);
        }
    }
    for (const auto& [name, root] : tables)
    {
        if (!pages || root < 2 || root > 0xffffffffLL)
            continue;
        std::vector<SqliteRow> mine;
        const bool read = rovadel::test::PageRows(*pages, static_cast<std::uint32_t>(root), mine);
        if (!read)
            continue;
        std::vector<SqliteRow> theirs;
        bool failed = false;
        if (!rovadel::test::StatementRows(db, name, theirs, &failed))
            continue;
        bool whole = true; // every record holds a value for each column
        for (const SqliteRow& r : mine)
            whole = whole && (theirs.empty() || r.cells.size() == theirs.front().cells.size());
        if (!whole)
            continue;
        Check(!failed && mine.size() == theirs.size());
        for (const SqliteRow& row : mine)
        {
            std::vector<SqliteRow> found;
            const int got = pages->FindRow(
                static_cast<std::uint32_t>(root), row.rowid,
                [&](std::int64_t rowid, const std::uint8_t* payload, std::size_t bytes)
                { return rovadel::test::RowOfRecord(rowid, payload, bytes, found); });
            // (A tree whose keys above the leaves are not its rows' may hide a row from the
            // search, as from SQLite's.)
            Check(got != 1 || (found.size() == 1 && found[0] == row));
        }
        const int rowidColumn = RowidColumn(db, name);
        for (std::size_t i = 0; i < mine.size(); ++i)
        {
            Check(mine[i].rowid == theirs[i].rowid &&
                  mine[i].cells.size() == theirs[i].cells.size());
            for (std::size_t k = 0; k < mine[i].cells.size(); ++k)
                Check(static_cast<int>(k) == rowidColumn ||
                      SameCell(mine[i].cells[k], theirs[i].cells[k]));
        }
    }
    sqlite3_close(db);
    return 0;
}
