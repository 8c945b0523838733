// Rows read straight from the pages of SQLite files (SqlitePages) against SQLite's own reading of
// the same tables: b-trees of one to several levels, payloads spilling into overflow chains,
// reserved bytes at the pages' ends, every serial type, gaps in the rowids; rows found by their
// rowid; the schema's table; and the files and tables the reader leaves to SQLite. And the columns
// of CREATE TABLE statements against SQLite's PRAGMA table_info.

#include "geodatabase/SqlitePages.h"
#include "support/geodatabase/SqliteRows.h"
#include "support/platform/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace rovadel::test
{
// A row as a failure shows it: its rowid, then each value's type, number and size.
void PrintTo(const SqliteRow& row, std::ostream* out)
{
    *out << "row " << row.rowid << ":";
    for (const SqliteCell& c : row.cells)
        *out << " " << c.type << "/" << c.integer << "/" << c.real << "/" << c.bytes.size();
}
} // namespace rovadel::test

namespace rovadel::host::gdb
{
namespace
{
using test::SqliteCell;
using test::SqliteRow;

class Db
{
  public:
    explicit Db(const std::string& path)
    {
        EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &m_db));
    }
    ~Db() { sqlite3_close(m_db); }
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error))
            << sql << ": " << (error != nullptr ? error : "");
        sqlite3_free(error);
    }
    sqlite3* Get() const noexcept { return m_db; }

    // The table's rows as SQLite reads them (its record's columns: an INTEGER PRIMARY KEY in the
    // first reads as the null it is stored as).
    std::vector<SqliteRow> Rows(const std::string& table, bool rowidAlias)
    {
        std::vector<SqliteRow> rows;
        bool failed = false;
        EXPECT_TRUE(test::StatementRows(m_db, table, rows, &failed));
        EXPECT_FALSE(failed);
        if (rowidAlias)
            for (SqliteRow& row : rows)
                row.cells.at(0) = SqliteCell{};
        return rows;
    }

    std::uint32_t Root(const std::string& table)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &s,
                           nullptr);
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        std::uint32_t root = 0;
        if (sqlite3_step(s) == SQLITE_ROW)
            root = static_cast<std::uint32_t>(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        return root;
    }

  private:
    sqlite3* m_db = nullptr;
};

// The pages of the file at path, read by its own descriptor.
class FilePages
{
  public:
    explicit FilePages(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY)) {}
    ~FilePages() { close(m_fd); }
    FilePages(const FilePages&) = delete;
    FilePages& operator=(const FilePages&) = delete;

    std::optional<SqlitePages> Open() const
    {
        const off_t size = lseek(m_fd, 0, SEEK_END);
        const int fd = m_fd;
        return SqlitePages::Open(
            [fd](std::int64_t offset, std::size_t bytes, std::uint8_t* into)
            { return pread(fd, into, bytes, offset) == static_cast<ssize_t>(bytes); },
            size);
    }

  private:
    int m_fd;
};

bool ReadRows(SqlitePages& pages, std::uint32_t root, std::vector<SqliteRow>& rows)
{
    return test::PageRows(pages, root, rows);
}

struct Layout
{
    const char* name;
    int pageSize;
    int reserved; // bytes at each page's end
    int rows;
    int longEvery; // a row of a long text and blob (overflow pages) every so many rows
};

class SqlitePagesLayout : public testing::TestWithParam<Layout>
{
};

// Every serial type (whole numbers of each width at both ends, fractions, texts with a NUL in
// them, empty texts and blobs), rows deleted, and long payloads.
TEST_P(SqlitePagesLayout, RowsReadAsSqliteReadsThem)
{
    const Layout& layout = GetParam();
    test::TempFolder folder;
    const std::string path = (folder.Path() / "pages.sqlite").string();
    {
        Db db(path);
        db.Exec("PRAGMA page_size = " + std::to_string(layout.pageSize));
        if (layout.reserved > 0)
        {
            int reserved = layout.reserved;
            ASSERT_EQ(SQLITE_OK, sqlite3_file_control(db.Get(), "main", SQLITE_FCNTL_RESERVE_BYTES,
                                                      &reserved));
        }
        db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a, b REAL, c TEXT, d BLOB)");
        db.Exec("BEGIN");
        const std::int64_t wholes[] = {0,         1,          -1,         127,       -128,
                                       32767,     -32768,     8388607,    -8388608,  2147483647,
                                       -2147483648LL, 140737488355327LL, -140737488355328LL,
                                       9223372036854775807LL, -9223372036854775807LL - 1};
        for (int i = 1; i <= layout.rows; ++i)
        {
            const std::int64_t whole = wholes[static_cast<std::size_t>(i) % std::size(wholes)];
            std::string sql = "INSERT INTO t VALUES (" + std::to_string(i * 3) + ", ";
            sql += i % 7 == 0 ? "NULL" : std::to_string(whole);
            sql += ", " + (i % 5 == 0 ? std::string("2") : std::to_string(i) + ".25");
            if (layout.longEvery > 0 && i % layout.longEvery == 0)
                sql += ", '" + std::string(static_cast<std::size_t>(layout.pageSize * 3 + i), 'x') +
                       "', randomblob(" + std::to_string(layout.pageSize * 2 + i) + "))";
            else if (i % 4 == 0)
                sql += ", 'a' || char(0) || 'b', X'')";
            else
                sql += ", '', X'00ff" + std::string(i % 3 == 0 ? "10" : "") + "')";
            db.Exec(sql);
        }
        db.Exec("COMMIT");
        db.Exec("DELETE FROM t WHERE id % 11 = 0");
    }
    Db db(path);
    const std::vector<SqliteRow> expected = db.Rows("t", true);
    FilePages file(path);
    std::optional<SqlitePages> pages = file.Open();
    ASSERT_TRUE(pages);
    std::vector<SqliteRow> rows;
    ASSERT_TRUE(ReadRows(*pages, db.Root("t"), rows));

    // A walk keeping its pages gives the same rows, each payload valid after the walk and the
    // reads after it while its pages are kept, but for one put together from overflow pages,
    // valid during its call.
    struct KeptPayload
    {
        std::int64_t rowid;
        const std::uint8_t* payload; // null: spilled, copied
        std::size_t size;
        std::vector<std::uint8_t> copy;
    };
    std::vector<KeptPayload> kept;
    std::vector<SqlitePages::PageRun> runs;
    ASSERT_TRUE(pages->ForEachKeptRow(
        db.Root("t"),
        [&](std::int64_t rowid, const std::uint8_t* payload, std::size_t size)
        {
            KeptPayload& k = kept.emplace_back(KeptPayload{rowid, payload, size, {}});
            if (pages->PayloadSpilled())
            {
                k.copy.assign(payload, payload + size);
                k.payload = nullptr;
            }
            return true;
        },
        runs));
    std::vector<SqliteRow> again;
    ASSERT_TRUE(ReadRows(*pages, db.Root("t"), again));
    ASSERT_EQ(rows, again);
    std::vector<SqliteRow> fromKept;
    std::size_t spilled = 0;
    for (const KeptPayload& k : kept)
    {
        spilled += k.payload == nullptr ? 1 : 0;
        ASSERT_TRUE(test::RowOfRecord(k.rowid, k.payload != nullptr ? k.payload : k.copy.data(),
                                      k.size, fromKept));
    }
    EXPECT_EQ(rows, fromKept);
    EXPECT_EQ(layout.longEvery > 0, spilled > 0);

    // Every payload kept by rowid (a spilled one in a copy of its own) gives the same rows after
    // the walk and a walk after it; a rowid above the most taken declines the table.
    std::vector<SqlitePages::KeptPayload> byRowid;
    std::vector<SqlitePages::PageRun> keptRuns;
    std::size_t keptRows = 0;
    ASSERT_TRUE(pages->KeepPayloads(db.Root("t"), std::numeric_limits<std::int32_t>::max(),
                                    byRowid, keptRows, keptRuns));
    std::vector<SqliteRow> afterKeeping;
    ASSERT_TRUE(ReadRows(*pages, db.Root("t"), afterKeeping));
    std::vector<SqliteRow> fromByRowid;
    for (std::size_t at = 0; at < byRowid.size(); ++at)
        if (byRowid[at].payload != nullptr)
        {
            ASSERT_TRUE(test::RowOfRecord(static_cast<std::int64_t>(at) + 1, byRowid[at].payload,
                                          byRowid[at].size, fromByRowid));
        }
    EXPECT_EQ(rows, fromByRowid);
    EXPECT_EQ(rows.size(), keptRows);
    if (!rows.empty())
    {
        const std::int64_t highest = rows.back().rowid;
        EXPECT_EQ(static_cast<std::size_t>(highest), byRowid.size());
        std::vector<SqlitePages::KeptPayload> below;
        std::vector<SqlitePages::PageRun> belowRuns;
        EXPECT_FALSE(pages->KeepPayloads(db.Root("t"), highest - 1, below, keptRows, belowRuns));
    }

    // A whole number in the column of REAL affinity is stored as one; SQLite reads it as a
    // fraction.
    for (SqliteRow& row : rows)
        if (row.cells.size() > 2 && row.cells[2].type == SQLITE_INTEGER)
            row.cells[2] =
                SqliteCell{SQLITE_FLOAT, 0, static_cast<double>(row.cells[2].integer), {}};
    EXPECT_EQ(expected, rows);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts,
    SqlitePagesLayout,
    testing::Values(Layout{"OneLeaf", 4096, 0, 5, 0},
                    Layout{"EmptyTable", 4096, 0, 0, 0},
                    Layout{"ThreeLevelsOfSmallPages", 512, 0, 3000, 0},
                    Layout{"OverflowChains", 1024, 0, 200, 3},
                    Layout{"ReservedBytes", 1024, 40, 500, 17},
                    Layout{"LargePages", 65536, 0, 2000, 50}),
    [](const testing::TestParamInfo<Layout>& p) { return p.param.name; });

// A file in WAL mode may hold newer pages in its log; a table without rowids is an index b-tree.
TEST(SqlitePages, FilesAndTablesItDoesNotReadAreDeclined)
{
    test::TempFolder folder;
    const std::string wal = (folder.Path() / "wal.sqlite").string();
    {
        Db db(wal);
        db.Exec("PRAGMA journal_mode = WAL");
        db.Exec("CREATE TABLE t (a)");
        db.Exec("INSERT INTO t VALUES (1)");
        db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    EXPECT_FALSE(FilePages(wal).Open());

    const std::string plain = (folder.Path() / "plain.sqlite").string();
    Db db(plain);
    db.Exec("CREATE TABLE k (a TEXT PRIMARY KEY, b) WITHOUT ROWID");
    db.Exec("INSERT INTO k VALUES ('x', 1)");
    db.Exec("CREATE TABLE r (a)");
    db.Exec("INSERT INTO r VALUES (1)");
    FilePages file(plain);
    std::optional<SqlitePages> pages = file.Open();
    ASSERT_TRUE(pages);
    std::vector<SqliteRow> rows;
    EXPECT_FALSE(ReadRows(*pages, db.Root("k"), rows));
    EXPECT_FALSE(ReadRows(*pages, 1, rows)); // the schema's page
    EXPECT_FALSE(ReadRows(*pages, 1000, rows)); // beyond the file
    rows.clear();
    EXPECT_TRUE(ReadRows(*pages, db.Root("r"), rows));
    EXPECT_EQ(1u, rows.size());
    // A row the caller refuses ends the walk.
    EXPECT_FALSE(pages->ForEachRow(db.Root("r"),
                                   [](std::int64_t, const std::uint8_t*, std::size_t)
                                   { return false; }));
}

// Records out of shape: a header past the payload, a value past it, a reserved serial type, a
// payload longer than its values; a stored NaN reads as a null, as SQLite reads it.
TEST(SqlitePages, RecordsOutOfShapeAreDeclined)
{
    Record record;
    struct Case
    {
        std::vector<std::uint8_t> record;
        bool read;
    };
    const Case cases[] = {
        {{2, 1, 42}, true},
        {{9, 1, 42}, false},          // header beyond the payload
        {{2, 6, 1, 2}, false},        // an 8-byte number in 2 bytes
        {{2, 10}, false},             // reserved
        {{2, 1, 42, 0}, false},       // a byte past the values
        {{3, 0x81, 0x80}, false},     // a type's varint running past the header
        {{3, 19, 0, 'a', 'b'}, false}, // a text of 3 bytes in 2
        {{1}, true}, // no values
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.record));
        EXPECT_EQ(c.read, record.Read(c.record.data(), c.record.size()));
    }
    const std::vector<std::uint8_t> nan = {2, 7, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(record.Read(nan.data(), nan.size()));
    ASSERT_EQ(1u, record.Count());
    EXPECT_EQ(SQLITE_NULL, record.Value(0).type);
    const std::vector<std::uint8_t> text = {3, 19, 0, 'a', 'b', 'c'};
    ASSERT_TRUE(record.Read(text.data(), text.size()));
    ASSERT_EQ(2u, record.Count());
    EXPECT_EQ(SQLITE_TEXT, record.Value(0).type);
    EXPECT_EQ(3u, record.Value(0).size);
    EXPECT_EQ(SQLITE_NULL, record.Value(1).type);
}

// The row of a rowid as ForEachRow gives it, on trees of one to three levels with overflow chains
// and gaps; a rowid the tree lacks is not found.
TEST(SqlitePages, RowsFoundByTheirRowidAreTheRowsOfTheWalk)
{
    for (const int pageSize : {512, 4096})
    {
        SCOPED_TRACE(pageSize);
        test::TempFolder folder;
        const std::string path = (folder.Path() / "find.sqlite").string();
        Db db(path);
        db.Exec("PRAGMA page_size = " + std::to_string(pageSize));
        db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a, b)");
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO t SELECT i * 2, i, CASE WHEN i % 97 = 0 THEN randomblob(1500) "
                "ELSE 'x' || i END FROM n");
        db.Exec("DELETE FROM t WHERE id % 14 = 0");
        FilePages file(path);
        std::optional<SqlitePages> pages = file.Open();
        ASSERT_TRUE(pages);
        std::vector<SqliteRow> walked;
        ASSERT_TRUE(ReadRows(*pages, db.Root("t"), walked));
        ASSERT_EQ(db.Rows("t", true), walked);
        std::vector<SqliteRow> found;
        for (const SqliteRow& row : walked)
        {
            std::vector<SqliteRow> one;
            const int got = pages->FindRow(
                db.Root("t"), row.rowid,
                [&](std::int64_t rowid, const std::uint8_t* payload, std::size_t size)
                {
                    std::vector<std::uint8_t> copy(payload, payload + size);
                    return test::RowOfRecord(rowid, copy.data(), copy.size(), one);
                });
            ASSERT_EQ(1, got) << row.rowid;
            found.insert(found.end(), one.begin(), one.end());
        }
        EXPECT_EQ(walked, found);
        for (const std::int64_t missing : {std::int64_t{-5}, std::int64_t{0}, std::int64_t{1},
                                           std::int64_t{14}, std::int64_t{6002},
                                           std::int64_t{1} << 40})
            EXPECT_EQ(0, pages->FindRow(db.Root("t"), missing,
                                        [](std::int64_t, const std::uint8_t*, std::size_t)
                                        { return true; }))
                << missing;
        // The schema's page and pages beyond the file are not roots of a search.
        const auto any = [](std::int64_t, const std::uint8_t*, std::size_t) { return true; };
        EXPECT_EQ(-1, pages->FindRow(1, 2, any));
        EXPECT_EQ(-1, pages->FindRow(100000, 2, any));
    }
}

// The schema's table, spread over pages of its own below page 1, as SQLite reads sqlite_master.
TEST(SqlitePages, TheSchemaTableReadsAsSqliteReadsIt)
{
    test::TempFolder folder;
    const std::string path = (folder.Path() / "schema.sqlite").string();
    Db db(path);
    db.Exec("PRAGMA page_size = 512");
    for (int i = 0; i < 60; ++i)
        db.Exec("CREATE TABLE \"table " + std::to_string(i) + "\" (a INTEGER PRIMARY KEY, b TEXT(" +
                std::to_string(i) + ") NOT NULL, c REAL)");
    db.Exec("CREATE VIEW v AS SELECT 1");
    db.Exec("CREATE INDEX i ON \"table 3\" (b)");
    db.Exec("DROP TABLE \"table 7\"");
    std::vector<SqliteRow> expected;
    bool failed = false;
    ASSERT_TRUE(test::StatementRows(db.Get(), "sqlite_master", expected, &failed));
    ASSERT_FALSE(failed);
    FilePages file(path);
    std::optional<SqlitePages> pages = file.Open();
    ASSERT_TRUE(pages);
    std::vector<SqliteRow> rows;
    Record record;
    ASSERT_TRUE(pages->ForEachSchemaRow(
        [&](std::int64_t rowid, const std::uint8_t* payload, std::size_t size)
        { return test::RowOfRecord(rowid, payload, size, rows); }));
    EXPECT_EQ(expected, rows);
    EXPECT_GT(rows.size(), 60u);
}

// PRAGMA table_info of the table a statement makes, as SQLite gives it; the rowid column where
// SQLite makes no index for the primary key.
std::vector<TableColumn> ColumnsOfSqlite(sqlite3* db, const std::string& table, int* rowidColumn)
{
    std::vector<TableColumn> columns;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM "
                                                "pragma_table_info(?)",
                                            -1, &s, nullptr));
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    int keys = 0, keyColumn = -1;
    while (sqlite3_step(s) == SQLITE_ROW)
    {
        TableColumn& c = columns.emplace_back();
        c.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        c.declaredType = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        c.notNull = sqlite3_column_int(s, 2) != 0;
        c.primaryKey = sqlite3_column_int(s, 3);
        if (c.primaryKey != 0)
        {
            ++keys;
            keyColumn = static_cast<int>(columns.size()) - 1;
        }
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_index_list(?) WHERE origin = 'pk'", -1, &s,
                       nullptr);
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    const bool keyIndex = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
    sqlite3_finalize(s);
    *rowidColumn = keys == 1 && !keyIndex ? keyColumn : -1;
    return columns;
}

} // namespace

void PrintTo(const TableColumn& c, std::ostream* out)
{
    *out << "{" << c.name << " | " << c.declaredType << " | " << c.notNull << " | "
         << c.primaryKey << "}";
}

namespace
{

// Statements of the common form read as SQLite reads them; every other is left to SQLite.
TEST(SqlitePages, CreateTableStatementsReadAsPragmaTableInfoReadsThem)
{
    const char* const read[] = {
        // As GDAL and the GeoPackage make them.
        "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL,srs_id INTEGER NOT NULL "
        "PRIMARY KEY,organization TEXT NOT NULL,organization_coordsys_id INTEGER NOT NULL,"
        "definition  TEXT NOT NULL,description TEXT)",
        "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY,data_type TEXT NOT "
        "NULL,identifier TEXT UNIQUE,description TEXT DEFAULT '',last_change DATETIME NOT NULL "
        "DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),min_x DOUBLE, min_y DOUBLE,max_x DOUBLE, "
        "max_y DOUBLE,srs_id INTEGER,CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES "
        "gpkg_spatial_ref_sys(srs_id))",
        "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL,column_name TEXT NOT NULL,"
        "geometry_type_name TEXT NOT NULL,srs_id INTEGER NOT NULL,z TINYINT NOT NULL,m TINYINT "
        "NOT NULL,CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),CONSTRAINT "
        "uk_gc_table_name UNIQUE (table_name),CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) "
        "REFERENCES gpkg_contents(table_name),CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) "
        "REFERENCES gpkg_spatial_ref_sys (srs_id))",
        "CREATE TABLE \"Streets\" ( \"OBJECTID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "\"Shape\" MULTILINESTRING, \"Name\" TEXT(200), \"RoadClass\" MEDIUMINT, \"KPH\" REAL)",
        // Quoting, types of several words and numbers, constraints in any order.
        "CREATE TABLE t (\"a\"\"b\" int, `c``d` unsigned big int, [e f] varchar ( 10 , -2 ), 'g' "
        "text, h, i float not null default -1.5e3 unique collate nocase, j blob check (j <> "
        "'(') null default x, k INTEGER DEFAULT CURRENT_TIMESTAMP)",
        "CREATE TABLE u (id integer primary key asc, v TEXT CONSTRAINT named NOT NULL)",
        "CREATE TABLE w (a, b, c, CONSTRAINT k PRIMARY KEY (c, a), UNIQUE (b), CHECK (a > b))",
        "CREATE TABLE x (a TEXT PRIMARY KEY, b INT)",
        "CREATE TABLE y (a INT PRIMARY KEY, b)",
    };
    for (const char* sql : read)
    {
        SCOPED_TRACE(sql);
        Db db(":memory:");
        db.Exec(sql);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db.Get(), "SELECT name, sql FROM sqlite_master",
                                                -1, &s, nullptr));
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(s));
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        sqlite3_finalize(s);
        int rowidColumn = -1;
        const std::vector<TableColumn> expected = ColumnsOfSqlite(db.Get(), name, &rowidColumn);
        const std::optional<TableDefinition> mine = ReadCreateTable(stored);
        ASSERT_TRUE(mine);
        EXPECT_EQ(expected, mine->columns);
        EXPECT_EQ(rowidColumn, mine->rowidColumn);
    }
    const char* const left[] = {
        "CREATE TABLE t (a INTEGER PRIMARY KEY) WITHOUT ROWID",
        "CREATE TABLE t (a INTEGER PRIMARY KEY, b) STRICT",
        "CREATE VIRTUAL TABLE r USING rtree(id, minx, maxx)",
        "CREATE TABLE t (a, b AS (a + 1))",
        "CREATE TABLE t (a, b GENERATED ALWAYS AS (a) STORED)",
        "CREATE TABLE t (a -- note\n)",
        "CREATE TABLE t (a /* note */)",
        "CREATE TABLE t (a INTEGER PRIMARY KEY DESC)",
        "CREATE TABLE t (a INTEGER, PRIMARY KEY (a))",
        "CREATE TABLE t (a INTEGER PRIMARY KEY ON CONFLICT REPLACE)",
        "CREATE TABLE t (a REFERENCES u(b))",
        "CREATE TABLE t (a \"quoted type\")",
        "CREATE TABLE t (key INTEGER)",
        "CREATE TABLE t (a DEFAULT x'00')",
        "CREATE TABLE t (a, b, PRIMARY KEY (a, b) UNIQUE (a))",
        "CREATE TABLE main.t (a)",
        "CREATE TABLE t (a, A)",
        "CREATE TABLE t (a",
        "CREATE TABLE t ()",
        "CREATE INDEX i ON t (a)",
    };
    for (const char* sql : left)
        EXPECT_FALSE(ReadCreateTable(sql)) << sql;
}
} // namespace
} // namespace rovadel::host::gdb
