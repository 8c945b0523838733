#pragma once

// The two halves of a GeoPackage snapshot (OpenGeoPackageSnapshot, GeoPackage.h): the catalogue,
// tables and rows read from the file's pages (GpkgSnapshot.cpp), and everything read through
// SQLite (GpkgSnapshotSqlite.cpp) - the file's connection, the lock the page reads take through
// SQLite's handle of the file, and the catalogue, tables and rows of a file or row the page reader
// leaves to SQLite. The page half asks the SQLite half through SnapshotSqlite.

#include "MemoryTable.h"
#include "SqlitePages.h"

#include "host/geometry/SpatialReference.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::host::gdb::snapshot
{
// The file holds something the reader leaves to GDAL.
struct NotForSnapshot
{
};

struct Column
{
    std::string name;
    std::int32_t type = 0; // host field type; kFieldObjectId, kFieldGeometry
    std::int32_t width = 0;
    bool nullable = true;
    std::int32_t stored = 0; // its place in the stored records (PRAGMA table_info's cid)
};

struct ClassEntry
{
    std::string name;
    bool feature = false;
    std::string geometryColumn;
    std::int32_t geometryType = kGeometryNull;
    bool hasZ = false;
    bool hasM = false;
    ComPtr<ISpatialReference> reference;
    std::vector<Column> columns; // in host positions, as the catalogue read them
};

// The fields' aliases by folded (table, field) name.
using Aliases = std::map<std::pair<std::string, std::string>, std::string>;

class SnapshotDeferred;

// A table being read: the columns its statement selects (by host position; the object id
// first), those of them read only to check a text's width, and the reader of its deferred
// values.
struct TableRead
{
    ComPtr<MemoryTable> table;
    std::vector<std::int32_t> selected;
    std::vector<bool> onlyChecked; // by place in the statement
    SnapshotDeferred* later = nullptr;
};

// The page half's pieces that the SQLite half makes its values and rows with (GpkgSnapshot.cpp).

// A column's host field type from its declared type, as GDAL's GeoPackage driver reads it; -1
// for a type left to GDAL.
std::int32_t GeometryTypeOf(const std::string& name);
// The table's columns in host positions (the object id, the shape, then the attributes) of its
// columns as PRAGMA table_info lists them (with their cids; by default their places); none for a
// table the snapshot leaves to GDAL.
std::optional<std::vector<Column>> ColumnsOf(const ClassEntry& c,
                                             const std::vector<TableColumn>& info,
                                             const std::vector<std::int32_t>* cids = nullptr);
// Gives row the WKB of a GeoPackage geometry blob and its envelope from the header (a point's is
// taken from the shape itself); an empty geometry gives WKB without an envelope. Malformed headers
// throw. With blocks, the WKB is kept in the blocks of that table (a row of its blocks); inBlocks:
// the blob lies in them already (a kept record), and the row refers to it there.
void ReadGpkgShape(const std::uint8_t* data,
                   std::size_t size,
                   const std::string& table,
                   StoredRow& row,
                   MemoryTable* blocks = nullptr,
                   bool inBlocks = false);
// A shape stored without an envelope (a point): the envelope of the shape.
void TakeExtent(MemoryTable& table, StoredRow& row);
// A text value of a text field as the table stores it: within its field's width as it is, a
// longer one as the table's check refuses it. inBlock: a value of a row of the table's blocks, at
// a position never completed (MemoryTable::BlockText).
void PutText(MemoryTable& table,
             const Column& column,
             std::int32_t position,
             std::string_view text,
             VARIANT& value,
             VariantHolder& converted,
             bool inBlock = false);
// A blob value of a blob field as the table stores it.
void PutBlobValue(MemoryTable& table,
                  std::int32_t position,
                  const std::uint8_t* data,
                  std::size_t size,
                  VARIANT& value,
                  VariantHolder& converted);
// The failure of a read of table's rows once the file has changed since they were read.
[[noreturn]] void FailChanged(const std::string& table);

// The deferred values of a table read through statements (SnapshotSqlite::Deferred): the
// statements' half of SnapshotDeferred.
class DeferredStatements
{
  public:
    virtual ~DeferredStatements() = default;
    // The state of the file the rows were read from: SnapshotSqlite::DataVersion inside that
    // read, or the file's change counter of rows read from the pages under a lock of the
    // snapshot's own (FileRead).
    virtual void ReadFrom(std::int64_t version) noexcept = 0;
    virtual void ReadFromPages(std::uint32_t counter) noexcept = 0;
    // DeferredValues::Complete, CompleteSome and CompleteAll through statements.
    virtual void Complete(MemoryTable& table, std::int64_t oid, StoredRow& row) = 0;
    virtual void CompleteSome(MemoryTable& table, const std::vector<std::int64_t>& oids) = 0;
    virtual void CompleteAll(MemoryTable& table) = 0;
};

// The SQLite half of a snapshot: the file's connection, open for reading while it lives (for a
// file held in memory, with the bytes SQLite reads, which outlive it).
class SnapshotSqlite
{
  public:
    virtual ~SnapshotSqlite() = default;
    virtual sqlite3* Connection() noexcept = 0;

    // The catalogue through SQLite's statements: the file's tables by folded name, the fields'
    // aliases and the classes; NotForSnapshot for a file left to GDAL.
    virtual void ReadCatalogue(std::set<std::string>& tables,
                               Aliases& aliases,
                               std::vector<ClassEntry>& classes) = 0;

    // One read transaction (a table's rows from one state of the file), and SQLite's pages of it
    // given back once it ended.
    virtual void BeginRead() = 0;
    virtual void EndRead() noexcept = 0;
    virtual void ReleaseMemory() noexcept = 0;
    // Inside the read: the version of the schema as the read sees it, false when it is not read;
    // the tables' root pages by folded name; the file's pages, none when the page reader does
    // not read them.
    virtual bool SchemaVersion(std::int64_t& version) = 0;
    virtual std::map<std::string, std::int64_t> RootPages() = 0;
    virtual std::optional<SqlitePages> PagesInRead() = 0;
    // Inside the read: the table's rows through one statement (into a table that has seen
    // nothing of the pages), and the file's state.
    virtual void ReadAllRows(const ClassEntry& c, TableRead& read) = 0;
    virtual std::int64_t DataVersion() = 0;
    // Inside the read: a reader placing the row of an object id by a statement (prepared on its
    // first call); false when there is none.
    virtual std::function<bool(std::int64_t)> RowReader(const ClassEntry& c, TableRead& read) = 0;

    // The statements' reader of the values at positions (host positions of columns) of table.
    virtual std::unique_ptr<DeferredStatements> Deferred(const std::string& table,
                                                         const std::vector<Column>& columns,
                                                         const std::vector<std::int32_t>& positions) = 0;
};

// The SQLite half of a snapshot of the file at path, or of the bytes of a file of GDAL's memory
// (when bytes is not null; they outlive the half); null when SQLite does not open it.
std::unique_ptr<SnapshotSqlite>
OpenSnapshotSqlite(const std::string& path, const unsigned char* bytes, std::size_t size);

// The file a snapshot reads, shared by the source and the tables whose rows it completes: a
// descriptor of its own on the file (or the bytes of a file of GDAL's memory), which the page
// reads read under a shared lock taken by FileRead, and the SQLite half, opened when a read is
// first left to SQLite.
//
// The lock is SQLite's own for a reader (its unix locking: a read lock of the pending byte while
// a read lock of the shared range is taken), so that a writer of another connection, in this
// process or another, waits for it as for SQLite's. It is a lock of the descriptor's (an open
// file description lock), not of the process, so that it neither takes over nor drops a lock of
// SQLite's connections to the same file. The descriptor is never closed while SQLite may hold a
// lock of the file in this process (closing any descriptor of a file drops every lock of the
// process on it): it is kept for the next snapshot of the file instead.
class SnapshotFile
{
  public:
    // The file at path (a regular file) by a descriptor of its own; null when it cannot be opened.
    static std::shared_ptr<SnapshotFile> OpenPath(const std::string& path);
    // A file of GDAL's memory of these bytes.
    static std::shared_ptr<SnapshotFile> OfBytes(const std::string& path,
                                                 std::vector<unsigned char> bytes);
    ~SnapshotFile();
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;

    // The SQLite half, opened on the first call; fails (GdbError) when SQLite cannot open the
    // file, or the path no longer names the file the descriptor reads.
    SnapshotSqlite& Sqlite();
    // The SQLite half when it is open, else null; never opens it.
    SnapshotSqlite* SqliteIfOpen() const noexcept { return m_sqlite.get(); }

  private:
    friend class FileRead;
    SnapshotFile() = default;

    // FileRead's hold of the lock: the first takes it (false, with nothing held, when it is not
    // had at once), each later one shares it until the last is given back.
    bool Hold();
    void Release() noexcept;

    std::string m_path;
    int m_fd = -1;
    std::string m_beside; // the path the journal and WAL file of the file are named after
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::vector<unsigned char> m_bytes; // of a file of GDAL's memory (m_fd < 0)
    int m_holds = 0;
    std::optional<SqlitePages> m_pages; // while held, when the page reader reads the file
    std::unique_ptr<SnapshotSqlite> m_sqlite;
};

// One read transaction of SQLite's (SnapshotSqlite::BeginRead) while it lives.
class SqliteRead
{
  public:
    explicit SqliteRead(SnapshotSqlite& file) : m_file(file) { file.BeginRead(); }
    ~SqliteRead() { m_file.EndRead(); }
    SqliteRead(const SqliteRead&) = delete;
    SqliteRead& operator=(const SqliteRead&) = delete;

  private:
    SnapshotSqlite& m_file;
};

// A read of the file's pages (SqlitePages.h) under the shared lock of SnapshotFile, without a
// statement; held inside another FileRead of the same file, it shares that one's lock and pages.
// Not held (and nothing locked) when the lock is not had at once, when a journal or a WAL file
// lies beside the file (SQLite would roll the one back, or read newer pages from the other), or
// when the page reader does not read the file: the caller reads through SQLite then.
class FileRead
{
  public:
    explicit FileRead(SnapshotFile& file) : m_file(file), m_held(file.Hold()) {}
    ~FileRead()
    {
        if (m_held)
            m_file.Release();
    }
    FileRead(const FileRead&) = delete;
    FileRead& operator=(const FileRead&) = delete;

    bool Held() const noexcept { return m_held && m_file.m_pages.has_value(); }
    SqlitePages& Pages() noexcept { return *m_file.m_pages; }

  private:
    SnapshotFile& m_file;
    bool m_held;
};
} // namespace rovadel::host::gdb::snapshot
