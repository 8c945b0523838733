// The SQLite half of a GeoPackage snapshot (GpkgSnapshot.h), in the host's SQLite part
// (sqlite/SqlitePart.h): the file's connection, the lock the
// page reads take through SQLite's handle of the file, and the catalogue, tables and rows that the
// page reader leaves to SQLite, read by statements as GDAL's GeoPackage driver and GpkgTable
// present them.

#include "GpkgSnapshot.h"
#include "sqlite/SqlitePart.h"
#include "GpkgWorkspace.h"
#include "HelperObjects.h"
#include "host/geometry/SpatialReferenceFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace rovadel::host::gdb::snapshot
{
namespace
{
struct DbCloser
{
    void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

// The change counter of the file's header, read while a statement of SQLite's holds its lock.
bool ReadChangeCounter(sqlite3* db, std::uint32_t& counter)
{
    sqlite3_file* file = nullptr;
    std::uint8_t bytes[4];
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr ||
        file->pMethods->xRead(file, bytes, 4, 24) != SQLITE_OK)
        return false;
    counter = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
              (std::uint32_t{bytes[2]} << 8) | bytes[3];
    return true;
}

// The pages of the file as SQLite's handle of it reads them; none when the page reader does not
// read them.
std::optional<SqlitePages> PagesOf(sqlite3_file* file)
{
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    return SqlitePages::Open(
        [file](std::int64_t offset, std::size_t bytes, std::uint8_t* into)
        { return file->pMethods->xRead(file, into, static_cast<int>(bytes), offset) == SQLITE_OK; },
        size);
}

class Statement
{
  public:
    Statement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_statement,
                               nullptr) != SQLITE_OK)
            Fail(GDB_E_FAILED, "the GeoPackage cannot be read: " + std::string(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The next row; false after the last.
    bool Step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Fail(GDB_E_FAILED, "the GeoPackage cannot be read: " +
                                   std::string(sqlite3_errmsg(sqlite3_db_handle(m_statement))));
        return false;
    }
    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    // Ready to step again from the first row (ending the read it held).
    void Reset() { sqlite3_reset(m_statement); }
    void Bind(int index, const std::string& text)
    {
        sqlite3_bind_text(m_statement, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    // The value of a column, for the sqlite3_value_* reads (one call where the column reads
    // would each find it again); valid until the row moves on.
    sqlite3_value* Value(int column) const { return sqlite3_column_value(m_statement, column); }
    int Type(int column) const { return sqlite3_column_type(m_statement, column); }
    // The bytes of a value as text (a text's UTF-8 bytes, a blob's bytes; 0 for a null).
    int Bytes(int column) const { return sqlite3_column_bytes(m_statement, column); }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    double Real(int column) const { return sqlite3_column_double(m_statement, column); }
    // A text up to its first NUL, as GDAL reads it.
    std::string Text(int column) const { return std::string(TextView(column)); }
    // The same, without a copy: valid until the row moves on.
    std::string_view TextView(int column) const
    {
        const auto* text = sqlite3_column_text(m_statement, column);
        return text == nullptr ? std::string_view()
                               : std::string_view(reinterpret_cast<const char*>(text));
    }
    std::pair<const std::uint8_t*, std::size_t> Blob(int column) const
    {
        const void* data = sqlite3_column_blob(m_statement, column);
        return {static_cast<const std::uint8_t*>(data),
                static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
    }

  private:
    sqlite3_stmt* m_statement = nullptr;
};

// Resets a statement however the read that stepped it ends.
struct ResetAtEnd
{
    Statement& statement;
    ~ResetAtEnd() { statement.Reset(); }
};

// A text up to its first NUL, as GDAL reads it.
std::string_view TextOf(sqlite3_value* value)
{
    const auto* text = sqlite3_value_text(value);
    return text == nullptr ? std::string_view()
                           : std::string_view(reinterpret_cast<const char*>(text));
}

// Notes a number stored in a form its field cannot answer faithfully (StoredNumbers.h), as
// GpkgTable finds them: a text or a blob, or in a whole-number field a fraction or a number
// beyond the field's range, with its text as SQLite casts it. The statement's row gives the
// object id first; value is the column's, stored its SQLite type.
void NoteUnreadable(MemoryTable& table,
                    const Statement& rows,
                    const Column& column,
                    std::int32_t position,
                    sqlite3_value* value,
                    int stored)
{
    const std::int32_t type = column.type;
    if (!IsNumberType(type))
        return;
    const char* storedType = nullptr;
    if (stored == SQLITE_TEXT || stored == SQLITE_BLOB)
        storedType = stored == SQLITE_TEXT ? "text" : "blob";
    else if (type == kFieldSmallInteger || type == kFieldInteger)
    {
        const auto [low, high] = WholeNumberRange(type);
        if (stored == SQLITE_INTEGER)
        {
            const std::int64_t v = sqlite3_value_int64(value);
            if (v < low || v > high)
                storedType = "integer";
        }
        else if (stored == SQLITE_FLOAT)
        {
            const double v = sqlite3_value_double(value);
            if (!(v >= static_cast<double>(low) && v <= static_cast<double>(high)) ||
                v != std::trunc(v))
                storedType = "real";
        }
    }
    if (storedType != nullptr)
        table.NoteUnreadableNumber(
            position, rows.Int(0),
            UnreadableNumberWhy(type, storedType, std::string(TextOf(value))));
}

// Stores an attribute's value at position (the statement's column at) as the table stores it:
// numbers, and texts within their field's width, are made here; the rest is converted (and
// checked: a text longer than its field fails) by the table, through converted (left empty).
void ReadValue(MemoryTable& table,
               const Statement& rows,
               const Column& column,
               std::int32_t position,
               int at,
               VARIANT& value,
               VariantHolder& converted)
{
    ClearStored(&value);
    sqlite3_value* read = rows.Value(at);
    const int stored = sqlite3_value_type(read);
    if (stored == SQLITE_NULL)
    {
        value.vt = VT_NULL;
        return;
    }
    // Most values are a whole number within its whole-number field or a number in a double
    // field: made at once, as below, with nothing to note.
    if (stored == SQLITE_INTEGER && column.type == kFieldInteger)
    {
        const std::int64_t n = sqlite3_value_int64(read);
        if (n >= std::numeric_limits<std::int32_t>::min() &&
            n <= std::numeric_limits<std::int32_t>::max())
        {
            value.vt = VT_I4;
            value.lVal = static_cast<std::int32_t>(n);
            return;
        }
    }
    else if ((stored == SQLITE_FLOAT || stored == SQLITE_INTEGER) && column.type == kFieldDouble)
    {
        value.vt = VT_R8;
        value.dblVal = sqlite3_value_double(read);
        return;
    }
    NoteUnreadable(table, rows, column, position, read, stored);
    switch (column.type)
    {
    case kFieldSmallInteger: // wrapped into the field's range, as GDAL reads it
        PutNumber(column.type,
                  static_cast<std::int16_t>(static_cast<int>(sqlite3_value_int64(read))), &value);
        return;
    case kFieldInteger:
        PutNumber(column.type, static_cast<std::int32_t>(sqlite3_value_int64(read)), &value);
        return;
    case kFieldSingle:
    case kFieldDouble:
        PutNumber(column.type, sqlite3_value_double(read), &value);
        return;
    case kFieldString:
        PutText(table, column, position, TextOf(read), value, converted);
        return;
    case kFieldBlob:
        PutBlobValue(table, position, static_cast<const std::uint8_t*>(sqlite3_value_blob(read)),
                     static_cast<std::size_t>(sqlite3_value_bytes(read)), value, converted);
        return;
    default:
        break;
    }
    table.Convert(position, *converted, &value);
    VariantClear(converted.Get());
}

std::string SelectOf(const ClassEntry& c, const TableRead& read)
{
    std::string select = "SELECT ";
    for (std::size_t k = 0; k < read.selected.size(); ++k)
        select += (k == 0 ? "" : ", ") +
                  QuotedName(c.columns[static_cast<std::size_t>(read.selected[k])].name);
    return select + " FROM " + QuotedName(c.name);
}

// Places the statement's row in the table.
void PlaceRow(const ClassEntry& c, TableRead& read, const Statement& rows)
{
    const std::vector<Column>& columns = c.columns;
    MemoryTable& table = *read.table;
    VariantHolder v; // a value the table converts, empty between them
    auto row = std::make_unique<StoredRow>(columns.size());
    row->partial = read.later != nullptr;
    for (std::size_t k = 1; k < read.selected.size(); ++k)
    {
        const std::int32_t position = read.selected[k];
        const Column& column = columns[static_cast<std::size_t>(position)];
        const int at = static_cast<int>(k);
        if (read.onlyChecked[k])
        {
            if (rows.Bytes(at) > column.width)
                ReadValue(table, rows, column, position, at,
                          *row->values[static_cast<std::size_t>(position)].Get(), v);
            continue;
        }
        if (column.type == kFieldGeometry)
        {
            if (rows.Type(at) != SQLITE_NULL)
            {
                const auto [data, size] = rows.Blob(at);
                ReadGpkgShape(data, size, c.name, *row);
            }
            continue;
        }
        ReadValue(table, rows, column, position, at,
                  *row->values[static_cast<std::size_t>(position)].Get(), v);
    }
    TakeExtent(table, *row);
    table.PlaceRow(rows.Int(0), std::move(row));
}

class Statements final : public DeferredStatements
{
  public:
    Statements(sqlite3* db,
               std::string table,
               std::vector<Column> columns,
               std::vector<std::int32_t> positions)
        : m_db(db), m_table(std::move(table)), m_columns(std::move(columns)),
          m_positions(std::move(positions))
    {
        m_select = "SELECT " + QuotedName(m_columns[0].name);
        for (const std::int32_t p : m_positions)
            m_select += ", " + QuotedName(m_columns[static_cast<std::size_t>(p)].name);
        m_select += " FROM " + QuotedName(m_table);
    }

    void ReadFrom(std::int64_t version) noexcept override { m_version = version; }
    void ReadFromPages(std::uint32_t counter) noexcept override
    {
        m_pages = true;
        m_counter = counter;
    }

    void Complete(MemoryTable& table, std::int64_t oid, StoredRow& row) override
    {
        if (!m_one)
            m_one = std::make_unique<Statement>(
                m_db, m_select + " WHERE " + QuotedName(m_columns[0].name) + " = ?");
        // The statement holds its read until it is reset (however the completion ends): the state
        // checked is the one read.
        const ResetAtEnd done{*m_one};
        m_one->Bind(1, oid);
        const bool found = m_one->Step();
        CheckState();
        if (!found)
            FailChanged(m_table);
        Fill(table, *m_one, row);
    }

    void CompleteSome(MemoryTable& table, const std::vector<std::int64_t>& oids) override
    {
        // One statement for many ids: one read of the file, the state checked once.
        constexpr std::size_t kIdsAtOnce = 500;
        bool checked = false;
        for (std::size_t at = 0; at < oids.size(); at += kIdsAtOnce)
        {
            std::string sql = m_select + " WHERE " + QuotedName(m_columns[0].name) + " IN (";
            const std::size_t end = std::min(oids.size(), at + kIdsAtOnce);
            for (std::size_t k = at; k < end; ++k)
                sql += (k == at ? "" : ",") + std::to_string(oids[k]);
            sql += ")";
            Statement some(m_db, sql);
            while (some.Step())
            {
                if (!checked && !SameState())
                    return;
                checked = true;
                if (StoredRow* row = table.PartialRow(some.Int(0)))
                    Fill(table, some, *row);
            }
        }
    }

    void CompleteAll(MemoryTable& table) override
    {
        Statement all(m_db, m_select + " ORDER BY " + QuotedName(m_columns[0].name));
        bool checked = false;
        while (all.Step())
        {
            if (!checked)
                CheckState();
            checked = true;
            if (StoredRow* row = table.PartialRow(all.Int(0)))
                Fill(table, all, *row);
        }
    }

  private:
    void Fill(MemoryTable& table, const Statement& rows, StoredRow& row)
    {
        VariantHolder converted;
        for (std::size_t k = 0; k < m_positions.size(); ++k)
        {
            const std::int32_t p = m_positions[k];
            const int at = static_cast<int>(k) + 1;
            const Column& column = m_columns[static_cast<std::size_t>(p)];
            // The shape, of a row made whole by its statement (a kept row, KeptRowMaker).
            if (column.type == kFieldGeometry)
            {
                if (rows.Type(at) != SQLITE_NULL)
                {
                    const auto [data, size] = rows.Blob(at);
                    ReadGpkgShape(data, size, m_table, row);
                }
                continue;
            }
            ReadValue(table, rows, column, p, at, *row.values[static_cast<std::size_t>(p)].Get(),
                      converted);
        }
        table.Completed(row);
    }

    // Whether the file is in the state the rows were read from (asked while a read is held).
    bool SameState()
    {
        if (m_pages)
        {
            std::uint32_t counter = 0;
            return ReadChangeCounter(m_db, counter) && counter == m_counter;
        }
        if (!m_versionQuery)
            m_versionQuery = std::make_unique<Statement>(m_db, "PRAGMA data_version");
        m_versionQuery->Reset();
        const std::int64_t version = m_versionQuery->Step() ? m_versionQuery->Int(0) : 0;
        m_versionQuery->Reset();
        return version == m_version;
    }

    void CheckState()
    {
        if (!SameState())
            FailChanged(m_table);
    }

    sqlite3* m_db;
    std::string m_table;
    std::vector<Column> m_columns; // of the table, in host positions
    std::vector<std::int32_t> m_positions;
    std::string m_select;
    std::unique_ptr<Statement> m_one;
    std::unique_ptr<Statement> m_versionQuery;
    std::int64_t m_version = 0;
    bool m_pages = false; // the rows were read from the pages (ReadFromPages)
    std::uint32_t m_counter = 0;
};

class SqliteFile final : public SnapshotSqlite
{
  public:
    explicit SqliteFile(DbPtr db) : m_db(std::move(db)) {}

    sqlite3* Connection() noexcept override { return m_db.get(); }

    void ReadCatalogue(std::set<std::string>& tableNames,
                       Aliases& aliases,
                       std::vector<ClassEntry>& classes) override
    {
        sqlite3* db = m_db.get();
        const SqliteRead read(*this);
        {
            Statement tables(db, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'");
            while (tables.Step())
                tableNames.insert(tables.Text(0));
        }
        const auto has = [&](const char* name) { return tableNames.count(FoldName(name)) != 0; };
        if (!has("gpkg_contents") || !has("gpkg_spatial_ref_sys"))
            throw NotForSnapshot{};
        // Feature datasets and domains live in tables a memory workspace does not present.
        if (has(kDatasetsTable) &&
            Count(std::string("SELECT count(*) FROM ") + kDatasetsTable) > 0)
            throw NotForSnapshot{};
        if (has("gpkg_data_columns") &&
            Count("SELECT count(*) FROM gpkg_data_columns WHERE constraint_name IS NOT NULL") > 0)
            throw NotForSnapshot{};
        if (has(kAliasTable))
        {
            Statement s(db,
                        std::string("SELECT table_name, field_name, alias FROM ") + kAliasTable);
            while (s.Step())
                aliases.emplace(std::pair{FoldName(s.Text(0)), FoldName(s.Text(1))}, s.Text(2));
        }
        Statement contents(db,
                           "SELECT c.table_name, c.data_type, g.column_name, g.geometry_type_name, "
                           "g.z, g.m, s.organization, s.organization_coordsys_id, g.srs_id, "
                           "s.definition "
                           "FROM gpkg_contents c LEFT JOIN gpkg_geometry_columns g "
                           "ON lower(g.table_name) = lower(c.table_name) "
                           "LEFT JOIN gpkg_spatial_ref_sys s ON s.srs_id = g.srs_id "
                           "WHERE c.data_type IN ('features', 'attributes')");
        while (contents.Step())
        {
            ClassEntry c;
            c.name = contents.Text(0);
            if (EqualNoCase(c.name, kDatasetsTable) || EqualNoCase(c.name, kAliasTable))
                continue;
            c.feature = contents.Text(1) == "features";
            if (c.feature)
            {
                if (contents.Type(2) == SQLITE_NULL)
                    throw NotForSnapshot{};
                c.geometryColumn = contents.Text(2);
                c.geometryType = GeometryTypeOf(contents.Text(3));
                const std::int64_t z = contents.Int(4), m = contents.Int(5);
                if (z > 1 || m > 1 || z < 0 || m < 0)
                    throw NotForSnapshot{};
                c.hasZ = z == 1;
                c.hasM = m == 1;
                // The reference as GpkgTable makes it of GDAL's: by its EPSG code (PROJ reads
                // the code when it is first needed, where the stored text tells what the
                // network needs of it).
                if (!EqualNoCase(contents.Text(6), "EPSG") || contents.Int(7) <= 0 ||
                    contents.Int(7) > std::numeric_limits<int>::max() || contents.Int(8) <= 0)
                    throw NotForSnapshot{};
                if (FAILED(CreateSpatialReferenceFromStoredEpsg(
                        static_cast<int>(contents.Int(7)), contents.Text(9), c.reference.Put())) ||
                    !c.reference)
                    throw NotForSnapshot{};
            }
            classes.push_back(std::move(c));
        }
        // GDAL's own order of layers is not kept; callers list tables sorted by name.
        for (ClassEntry& c : classes)
            c.columns = ReadColumns(c);
    }

    void BeginRead() override
    {
        if (sqlite3_exec(m_db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(GDB_E_FAILED,
                 "the GeoPackage cannot be read: " + std::string(sqlite3_errmsg(m_db.get())));
    }
    void EndRead() noexcept override
    {
        sqlite3_exec(m_db.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    void ReleaseMemory() noexcept override { sqlite3_db_release_memory(m_db.get()); }

    bool SchemaVersion(std::int64_t& version) override
    {
        if (!m_schemaVersion)
            m_schemaVersion = std::make_unique<Statement>(m_db.get(), "PRAGMA schema_version");
        const ResetAtEnd done{*m_schemaVersion};
        if (!m_schemaVersion->Step())
            return false;
        version = m_schemaVersion->Int(0);
        return true;
    }

    std::map<std::string, std::int64_t> RootPages() override
    {
        std::map<std::string, std::int64_t> roots;
        Statement rows(m_db.get(), "SELECT lower(name), rootpage FROM sqlite_master "
                                   "WHERE type = 'table'");
        while (rows.Step())
            roots[rows.Text(0)] = rows.Type(1) == SQLITE_INTEGER ? rows.Int(1) : std::int64_t{0};
        return roots;
    }

    std::optional<SqlitePages> PagesInRead() override
    {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) !=
                SQLITE_OK ||
            file == nullptr || file->pMethods == nullptr)
            return std::nullopt;
        return PagesOf(file);
    }

    void ReadAllRows(const ClassEntry& c, TableRead& read) override
    {
        Statement rows(m_db.get(),
                       SelectOf(c, read) + " ORDER BY " + QuotedName(c.columns[0].name));
        while (rows.Step())
            PlaceRow(c, read, rows);
    }

    std::int64_t DataVersion() override
    {
        Statement version(m_db.get(), "PRAGMA data_version");
        return version.Step() ? version.Int(0) : 0;
    }

    std::function<bool(std::int64_t)> RowReader(const ClassEntry& c, TableRead& read) override
    {
        auto one = std::make_shared<std::unique_ptr<Statement>>();
        return [this, &c, &read, one](std::int64_t oid)
        {
            if (!*one)
                *one = std::make_unique<Statement>(m_db.get(), SelectOf(c, read) + " WHERE " +
                                                                   QuotedName(c.columns[0].name) +
                                                                   " = ?");
            Statement& s = **one;
            s.Reset();
            s.Bind(1, oid);
            if (!s.Step())
                return false;
            PlaceRow(c, read, s);
            return true;
        };
    }

    std::unique_ptr<DeferredStatements> Deferred(const std::string& table,
                                                 const std::vector<Column>& columns,
                                                 const std::vector<std::int32_t>& positions) override
    {
        return std::make_unique<Statements>(m_db.get(), table, columns, positions);
    }

  private:
    std::int64_t Count(const std::string& sql)
    {
        Statement s(m_db.get(), sql);
        return s.Step() ? s.Int(0) : 0;
    }

    // The table's columns in host positions: the object id, the shape, then the attributes.
    std::vector<Column> ReadColumns(const ClassEntry& c)
    {
        std::vector<TableColumn> info;
        std::vector<std::int32_t> cids;
        Statement rows(m_db.get(), "PRAGMA table_info(" + QuotedName(c.name) + ")");
        while (rows.Step())
        {
            cids.push_back(static_cast<std::int32_t>(rows.Int(0)));
            TableColumn& column = info.emplace_back();
            column.name = rows.Text(1);
            column.declaredType = rows.Text(2);
            column.notNull = rows.Int(3) != 0;
            column.primaryKey = static_cast<int>(rows.Int(5));
        }
        std::optional<std::vector<Column>> columns = ColumnsOf(c, info, &cids);
        if (!columns)
            throw NotForSnapshot{};
        return std::move(*columns);
    }

    DbPtr m_db;
    std::unique_ptr<Statement> m_schemaVersion;
};
} // namespace

} // namespace rovadel::host::gdb::snapshot

namespace rovadel::host::detail
{
std::unique_ptr<gdb::snapshot::SnapshotSqlite>
SnapshotSqliteOf(const std::string& path, const unsigned char* bytes, std::size_t size)
{
    sqlite3* opened = nullptr;
    const int rc = bytes != nullptr
                       ? sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE, nullptr)
                       : sqlite3_open_v2(path.c_str(), &opened,
                                         SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    gdb::snapshot::DbPtr db(opened); // closed however the open ends
    // SQLite reads the bytes in place and never writes them.
    if (rc != SQLITE_OK ||
        (bytes != nullptr &&
         sqlite3_deserialize(opened, "main", const_cast<unsigned char*>(bytes),
                             static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
                             SQLITE_DESERIALIZE_READONLY) != SQLITE_OK))
        return nullptr;
    return std::make_unique<gdb::snapshot::SqliteFile>(std::move(db));
}
} // namespace rovadel::host::detail
