#pragma once

// The rows of a rowid table read straight from the pages of its SQLite file (the database file
// format: a table b-tree of interior and leaf pages, payloads spilling into overflow pages,
// records of serial types), without a statement: a read of every row of a table costs a fraction
// of stepping a statement over it. The reader is strict: a file or page it does not read exactly
// as SQLite does (a WAL file, another text encoding, a page or record out of shape, anything it
// cannot bound) makes it decline, and its caller reads through SQLite, which answers the same rows
// or its own error.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::gdb
{
// A value of a record as stored: SQLite's fundamental type (SQLITE_INTEGER ... SQLITE_NULL), with
// the number, or the bytes of a text or blob (a text without its terminator; valid while the row
// is). A whole number in a column of REAL affinity is stored as one (SQLite reads it as a
// fraction); a NaN reads as a null, as SQLite reads it.
struct RecordValue
{
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0.0;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

// The values of a record (a row's payload), in column order, each made when asked for.
class Record
{
  public:
    // Reads the record's header; false when the record is out of shape (a header or value beyond
    // the payload, values short of it, a reserved serial type).
    bool Read(const std::uint8_t* payload, std::size_t size);
    std::size_t Count() const noexcept { return m_count; }
    // The value of column at (below Count), valid as long as the payload is.
    RecordValue Value(std::size_t at) const noexcept;

  private:
    struct Stored
    {
        std::uint32_t type;   // serial type
        std::uint32_t offset; // in the payload
    };
    const std::uint8_t* m_payload = nullptr;
    std::vector<Stored> m_values; // the first m_count
    std::size_t m_count = 0;
};

class SqlitePages
{
  public:
    // Reads size bytes at offset of the file into into; false when it cannot.
    using Reader = std::function<bool(std::int64_t offset, std::size_t size, std::uint8_t* into)>;

    // The pages of a file of fileSize bytes whose header this reader reads (rollback journal, UTF-8,
    // the default payload fractions); none otherwise. The file must not change while it is read
    // (its reader holds a read transaction).
    static std::optional<SqlitePages> Open(Reader reader, std::int64_t fileSize);

    using RowFunction = std::function<bool(std::int64_t, const std::uint8_t*, std::size_t)>;

    // Each row of the table b-tree rooted at root (not the schema's), in rowid order: row(rowid,
    // payload, size) (the payload valid during the call). False, as soon as it is found, when the
    // tree is not one this reader reads (rows may have been given before), or when row answers
    // false.
    bool ForEachRow(std::uint32_t root, const RowFunction& row);

    // The pages a walk read, handed to its caller.
    using PageRun = std::unique_ptr<std::uint8_t[]>;
    // ForEachRow, the tree's pages read in runs (the children of an interior page on consecutive
    // pages together) whose storage goes to kept, so that the payload of a row stays valid as
    // long as kept holds its run: all but a payload put together from overflow pages
    // (PayloadSpilled), which is valid during the call alone.
    bool ForEachKeptRow(std::uint32_t root, const RowFunction& row, std::vector<PageRun>& kept);
    // Whether the payload given last was put together from overflow pages.
    bool PayloadSpilled() const noexcept { return m_spilled; }
    // A row's payload as KeepPayloads keeps it.
    struct KeptPayload
    {
        const std::uint8_t* payload = nullptr; // null: no row of that rowid
        std::uint32_t size = 0;
    };
    // ForEachKeptRow for a reader that keeps every row: the payload of each row at its rowid - 1
    // in byRowid (empty before; null at a rowid of no row), a payload put together from
    // overflow pages copied into a run of its own, so that every payload stays valid as long as
    // kept holds its run; rows: how many rows there are. False as ForEachKeptRow is, and when a
    // rowid is below 1 or above mostRowid.
    bool KeepPayloads(std::uint32_t root,
                      std::int64_t mostRowid,
                      std::vector<KeptPayload>& byRowid,
                      std::size_t& rows,
                      std::vector<PageRun>& kept);
    // The same of the schema's table (sqlite_master, rooted at page 1): type, name, tbl_name,
    // rootpage, sql.
    bool ForEachSchemaRow(const RowFunction& row);

    // The row of that rowid in the table b-tree rooted at root (not the schema's), given to row as ForEachRow gives
    // it: 1 when row took it (and answered true), 0 when the tree holds no such row, -1 when the
    // tree is not one this reader reads or row answers false. The pages above the leaves are kept
    // for the next search.
    int FindRow(std::uint32_t root, std::int64_t rowid, const RowFunction& row);

    // The header's values a reader checks the file's state by: the change counter (written by
    // every transaction that changes the file) and the schema cookie (by every change of schema).
    std::uint32_t ChangeCounter() const noexcept { return m_changeCounter; }
    std::uint32_t SchemaCookie() const noexcept { return m_schemaCookie; }

  private:
    SqlitePages(Reader reader, std::uint32_t pageSize, std::uint32_t usable, std::uint32_t pages);
    // The page's bytes into page; false when it is beyond the file or cannot be read. Page 1 (the
    // schema's, whose b-tree header follows the file's) is read only as a root.
    bool ReadPage(std::uint32_t number, std::vector<std::uint8_t>& page, bool root = false);
    // The page's bytes in the run of pages last read, reading a run from it when it is not there:
    // a page right after the run reads twice as many pages as that run (up to kMostRunBytes), any
    // other one page, so that a walk over consecutive pages takes a few reads and a search one
    // read a page. Null when it cannot be read.
    const std::uint8_t* RunPage(std::uint32_t number);
    // The page's bytes in the run of pages a walk keeps, reading a run of m_keepAhead pages from
    // it into a buffer of m_keep's when it is not there. Null when it cannot be read.
    const std::uint8_t* KeptPage(std::uint32_t number);
    // The walks give each row to take(rowid, payload, size), a callable of the walk's caller
    // (defined where they are, so that a row costs no call through a std::function).
    template <class Take>
    bool WalkFrom(std::uint32_t root, Take& take);
    template <class Take>
    bool Walk(std::uint32_t number, int depth, std::int64_t& last, bool root, Take& take);
    template <class Take>
    bool Leaf(const std::uint8_t* page, std::uint32_t header, std::int64_t& last, Take& take);
    // Walks the tree rooted at root with its pages read into runs that go to kept.
    template <class Take>
    bool WalkKeeping(std::uint32_t root, Take& take, std::vector<PageRun>& kept);
    // The cell at of a leaf: its rowid and its payload (put together from its overflow pages);
    // false when it is out of shape.
    bool Cell(const std::uint8_t* page,
              std::uint32_t at,
              std::int64_t& rowid,
              const std::uint8_t*& payload,
              std::uint32_t& size);
    // A payload of total bytes whose first local bytes are in its cell at cell, put together
    // with the rest from its overflow pages; null when they are not read.
    const std::uint8_t* Spilled(const std::uint8_t* cell, std::uint32_t local, std::uint32_t total);

    // A payload put together in room larger than this gives the room back once its row is
    // taken, so that the memory goes to the reader's next allocations.
    void ReleaseLargePayload() noexcept;

    static constexpr std::uint32_t kMostRunBytes = 64 * 1024;
    static constexpr std::uint32_t kKeptPayloadRoom = 64 * 1024;

    Reader m_reader;
    std::uint32_t m_pageSize;
    std::uint32_t m_usable; // the page size less the bytes reserved at each page's end
    std::uint32_t m_maxLocal; // the most of a payload a leaf's cell holds
    std::uint32_t m_minLocal; // the least a cell of a payload spilling into overflow pages holds
    std::uint32_t m_pages;  // the pages of the file
    std::uint32_t m_visited = 0; // pages read by the walk: never more than the file's
    bool m_any = false;          // whether the walk has given a row
    std::vector<std::vector<std::uint8_t>> m_levels; // a page of each depth of the walk
    std::unique_ptr<std::uint8_t[]> m_payload; // a payload put together from its pages
    std::uint32_t m_payloadRoom = 0;
    std::uint32_t m_changeCounter = 0;
    std::uint32_t m_schemaCookie = 0;
    std::unique_ptr<std::uint8_t[]> m_runRoom; // the storage of runs not kept, written over
    std::size_t m_runRoomSize = 0;
    const std::uint8_t* m_run = nullptr; // the pages last read together (RunPage)
    std::vector<PageRun>* m_keep = nullptr; // where pages go while a walk keeps them (KeptPage)
    const std::uint8_t* m_kept = nullptr;   // the kept run read last
    std::uint32_t m_keptFirst = 0;
    std::uint32_t m_keptPages = 0;
    std::uint32_t m_keepAhead = 1; // the pages the next kept run reads
    bool m_spilled = false;
    std::uint32_t m_runFirst = 0;
    std::uint32_t m_runPages = 0;
    // FindRow's pages above the leaves, by number, and its last leaf.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> m_interior;
    std::uint32_t m_leafNumber = 0;
    std::vector<std::uint8_t> m_leaf;
};

// A column of a table as SQLite's PRAGMA table_info gives it.
struct TableColumn
{
    std::string name;         // unquoted
    std::string declaredType; // as written ("" for none)
    bool notNull = false;
    int primaryKey = 0; // its place in the primary key, from 1; 0 for none
    bool operator==(const TableColumn&) const = default;
};

// A table's columns as its CREATE TABLE statement (sqlite_master's sql) declares them.
struct TableDefinition
{
    std::vector<TableColumn> columns;
    int rowidColumn = -1; // the column that is the rowid (an INTEGER PRIMARY KEY); -1 for none
};

// The columns of a CREATE TABLE statement as SQLite stores it, for a statement of the common
// form: columns of plain types, constraints NOT NULL, NULL, PRIMARY KEY [ASC] [AUTOINCREMENT],
// UNIQUE, CHECK, DEFAULT and COLLATE, and table constraints UNIQUE, CHECK, FOREIGN KEY and a
// primary key of several columns. Anything else (a virtual or WITHOUT ROWID table, generated
// columns, conflict clauses, comments, keywords where names or types stand, a primary key in
// descending order or of one column among the table's constraints) gives none: SQLite reads it.
std::optional<TableDefinition> ReadCreateTable(std::string_view sql);

// The place of the column of that name (without regard to the case of ASCII letters, as SQLite
// finds it); -1 for none.
int ColumnIndex(const TableDefinition& table, std::string_view name);

// The value of column at of a table's record (of that rowid) as SQLite reads it: the rowid for the
// rowid column, whose record holds a null (false for anything else), and a whole number as a
// fraction in a column of REAL affinity.
bool StoredColumnValue(const Record& record,
                       const TableDefinition& table,
                       std::size_t at,
                       std::int64_t rowid,
                       RecordValue& value);

inline RecordValue Record::Value(std::size_t at) const noexcept
{
    const std::uint32_t type = m_values[at].type;
    const std::uint8_t* data = m_payload + m_values[at].offset;
    RecordValue v;
    if (type == 0)
        v.type = SQLITE_NULL;
    else if (type <= 6)
    {
        // Big-endian two's complement of 1, 2, 3, 4, 6 or 8 bytes.
        static constexpr std::uint8_t kLengths[7] = {0, 1, 2, 3, 4, 6, 8};
        std::uint64_t u = (data[0] & 0x80) != 0 ? ~std::uint64_t{0} : 0;
        for (std::uint8_t i = 0; i < kLengths[type]; ++i)
            u = (u << 8) | data[i];
        v.type = SQLITE_INTEGER;
        v.integer = static_cast<std::int64_t>(u);
    }
    else if (type == 7)
    {
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u = (u << 8) | data[i];
        double d = 0.0;
        std::memcpy(&d, &u, sizeof d);
        // SQLite reads a stored NaN as NULL.
        if (!std::isnan(d))
        {
            v.type = SQLITE_FLOAT;
            v.real = d;
        }
    }
    else if (type == 8 || type == 9)
    {
        v.type = SQLITE_INTEGER;
        v.integer = type == 9 ? 1 : 0;
    }
    else
    {
        v.type = (type & 1) != 0 ? SQLITE_TEXT : SQLITE_BLOB;
        v.bytes = data;
        v.size = (type - 12) / 2;
    }
    return v;
}
} // namespace rovadel::host::gdb
