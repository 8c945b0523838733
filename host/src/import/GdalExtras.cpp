#include "import/GdalExtras.h"
#include "sqlite/SqlitePart.h"

#include "geodatabase/GdbSupport.h"

#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace rovadel::host::osm
{
namespace
{
struct DbCloser
{
    void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};

// A failure of SQLite's on the connection.
struct Failed : std::runtime_error
{
    explicit Failed(sqlite3* db)
        : std::runtime_error(db != nullptr ? sqlite3_errmsg(db) : "the file cannot be opened")
    {
    }
};

// The first column of each row of a query.
std::vector<std::string> Texts(sqlite3* db, const std::string& query)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw Failed(db);
    std::vector<std::string> texts;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    {
        const auto* text = sqlite3_column_text(statement, 0);
        texts.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw Failed(db);
    return texts;
}

bool HasTable(sqlite3* db, const char* table)
{
    return !Texts(db, std::string("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                  "name = '") +
                          table + "'")
                .empty();
}

void Run(sqlite3* db, const std::string& statements)
{
    if (sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Failed(db);
}
} // namespace
} // namespace rovadel::host::osm

// In the host's SQLite part (SqlitePart.h): osm::DropGdalExtras.
namespace rovadel::host::detail
{
std::string DropGdalExtrasOf(const std::string& path)
{
    using namespace osm;
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    // Closed however this ends: a transaction left open is rolled back.
    const std::unique_ptr<sqlite3, DbCloser> db(opened);
    try
    {
        if (rc != SQLITE_OK)
            throw Failed(opened);
        sqlite3* const c = db.get();
        Run(c, "BEGIN IMMEDIATE");
        // Every trigger that keeps a count: one left behind would fail each later edit of its
        // table.
        std::string drop;
        for (const std::string& trigger : Texts(c, "SELECT name FROM sqlite_master WHERE type = "
                                                   "'trigger' AND sql LIKE '%gpkg_ogr_contents%'"))
            drop += "DROP TRIGGER " + gdb::QuotedName(trigger) + ";";
        if (HasTable(c, "gpkg_ogr_contents"))
            drop += "DROP TABLE gpkg_ogr_contents;";
        // The tables of tiles go with their triggers while the file stores no tiles.
        if (Texts(c, "SELECT table_name FROM gpkg_contents WHERE data_type NOT IN ('features', "
                     "'attributes')")
                .empty())
            for (const char* table : {"gpkg_tile_matrix", "gpkg_tile_matrix_set"})
                if (HasTable(c, table) &&
                    Texts(c, std::string("SELECT 1 FROM ") + table + " LIMIT 1").empty())
                    drop += std::string("DROP TABLE ") + table + ";";
        Run(c, drop + "COMMIT");
        return {};
    }
    catch (const Failed& e)
    {
        return e.what();
    }
}
} // namespace rovadel::host::detail
