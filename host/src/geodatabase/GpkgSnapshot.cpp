// A GeoPackage read into memory through SQLite, without GDAL: the tables as GDAL's GeoPackage
// driver and GpkgTable present them (the same fields, types, widths, aliases, object ids, values
// and shapes), each read inside one read transaction when first opened, into a read-only memory
// table (MemoryTable.h): straight from the file's pages (SqlitePages.h), a row whose values need
// SQLite's conversions by a statement of its own, or, where the pages are not in a form the page
// reader reads, by one statement over the table. A table opened for some of its fields (the
// network's sources) reads the values of those fields with the ids and shapes; the values of the
// others are read when a row is first asked for, from the same state of the file (a file changed
// since fails that read), and make the same values and notes as a read in full. A table opened for
// some of its fields whose texts the caller knows to fit keeps its records as the open read them
// from the pages, and makes each row from them when it is first asked for (KeptRowMaker): the rows
// a reader never asks for cost their copy, and a row read later needs the file only when its
// values need SQLite's conversions.
//
// Where the page reader reads the whole catalogue (sqlite_master from page 1, the GeoPackage's
// tables, each table's columns from its CREATE TABLE statement), the tables and the rows completed
// later are read from the pages too, each read under a shared lock the snapshot takes itself, in
// SQLite's own locking, on a descriptor of its own (FileRead), so that SQLite prepares no
// statement and is not even opened; anything the page reader is unsure of sends that read to
// SQLite as before.
//
// What a memory workspace cannot hold, or this reader cannot present exactly as GDAL does (feature
// datasets, domains, date fields, declared types GDAL reads its own way, spatial references
// without an EPSG code, optional heights or measures), makes the open answer S_FALSE, so that the
// caller opens the file through GDAL instead.
//
// The reads through SQLite are the snapshot's SQLite half (GpkgSnapshot.h).

#include "GpkgSnapshot.h"
#include "GpkgWorkspace.h"
#include "HelperObjects.h"
#include "MemoryWorkspace.h"
#include "SqlitePages.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/SpatialReferenceFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace rovadel::host::gdb::snapshot
{
namespace
{
// A text of a record without a NUL in it (where SQLite's text and GDAL's read of it agree); false
// for any other value.
bool PlainText(const RecordValue& value, std::string& text)
{
    if (value.type != SQLITE_TEXT || std::memchr(value.bytes, 0, value.size) != nullptr)
        return false;
    text.assign(reinterpret_cast<const char*>(value.bytes), value.size);
    return true;
}

// Whether text folds (FoldName) to folded, without making the folded text.
bool FoldsTo(std::string_view text, std::string_view folded) noexcept
{
    if (text.size() != folded.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != folded[i])
            return false;
    }
    return true;
}

// A column's host field type from its declared type, as GDAL's GeoPackage driver reads it; -1
// for a type left to GDAL.
std::int32_t FieldTypeOf(const std::string& declared, std::int32_t* width)
{
    *width = 0;
    const std::string t = FoldName(declared);
    if (t == "int" || t == "integer" || t == "mediumint")
        return kFieldInteger;
    if (t == "smallint" || t == "boolean")
        return kFieldSmallInteger;
    if (t == "float")
        return kFieldSingle;
    if (t == "double" || t == "real")
        return kFieldDouble;
    if (t == "blob")
        return kFieldBlob;
    if (t == "text")
        return kFieldString;
    if (t.starts_with("text(") && t.ends_with(")") && t.size() > 6)
    {
        std::int32_t n = 0;
        for (std::size_t i = 5; i + 1 < t.size(); ++i)
        {
            if (t[i] < '0' || t[i] > '9' || n > 100000000)
                return -1;
            n = n * 10 + (t[i] - '0');
        }
        *width = n;
        return kFieldString;
    }
    return -1;
}

} // namespace

std::int32_t GeometryTypeOf(const std::string& name)
{
    const std::string t = FoldName(name);
    if (t == "point")
        return kGeometryPoint;
    if (t == "multipoint")
        return kGeometryMultipoint;
    if (t == "linestring" || t == "multilinestring")
        return kGeometryPolyline;
    if (t == "polygon" || t == "multipolygon")
        return kGeometryPolygon;
    return kGeometryNull;
}

namespace
{
double ReadDouble(const std::uint8_t* p, bool little)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = little ? p[i] : p[7 - i];
    double v = 0.0;
    std::memcpy(&v, bytes, 8);
    return v;
}

} // namespace

void ReadGpkgShape(const std::uint8_t* data,
                   std::size_t size,
                   const std::string& table,
                   StoredRow& row,
                   MemoryTable* blocks,
                   bool inBlocks)
{
    auto malformed = [&]
    { Fail(GDB_E_FAILED, "a stored shape of \"" + table + "\" is malformed"); };
    if (size < 8 || data[0] != 'G' || data[1] != 'P')
        malformed();
    const std::uint8_t flags = data[3];
    const bool little = (flags & 1) != 0;
    const int envelope = (flags >> 1) & 7;
    const bool empty = (flags & 0x10) != 0;
    static const std::size_t kEnvelopeBytes[] = {0, 32, 48, 48, 64};
    if (envelope > 4 || (flags & 0x20) != 0)
        malformed(); // an extended geometry type: not one of the host's
    const std::size_t header = 8 + kEnvelopeBytes[envelope];
    if (size < header + 5)
        malformed();
    if (inBlocks)
        row.wkb.Refer(data + header, size - header);
    else if (blocks != nullptr)
    {
        std::uint8_t* kept = blocks->BlockBytes(size - header);
        std::memcpy(kept, data + header, size - header);
        row.wkb.Refer(kept, size - header);
    }
    else
        row.wkb.assign(data + header, data + size);
    if (!empty && envelope > 0)
    {
        const std::uint8_t* e = data + 8;
        row.xmin = ReadDouble(e, little);
        row.xmax = ReadDouble(e + 8, little);
        row.ymin = ReadDouble(e + 16, little);
        row.ymax = ReadDouble(e + 24, little);
        row.hasExtent = true;
    }
}

void PutText(MemoryTable& table,
             const Column& column,
             std::int32_t position,
             std::string_view text,
             VARIANT& value,
             VariantHolder& converted,
             bool inBlock)
{
    value.bstrVal = inBlock ? table.BlockText(text) : NewBstr(text);
    value.vt = VT_BSTR;
    if (column.width > 0 && SysStringLen(value.bstrVal) > static_cast<UINT>(column.width))
    {
        if (inBlock)
            value.bstrVal = NewBstr(text); // the table converts one of its own
        *converted.Get() = value;
        value.vt = VT_EMPTY;
        table.Convert(position, *converted, &value);
        VariantClear(converted.Get());
    }
}

void PutBlobValue(MemoryTable& table,
                  std::int32_t position,
                  const std::uint8_t* data,
                  std::size_t size,
                  VARIANT& value,
                  VariantHolder& converted)
{
    PutBlob(data, size, converted.Get());
    table.Convert(position, *converted, &value);
    VariantClear(converted.Get());
}

void TakeExtent(MemoryTable& table, StoredRow& row)
{
    if (!row.hasExtent && !row.wkb.empty())
        if (IGeometry* shape = table.ShapeOf(row))
            row.TakeExtentOf(shape);
}

std::optional<std::vector<Column>> ColumnsOf(const ClassEntry& c,
                                             const std::vector<TableColumn>& info,
                                             const std::vector<std::int32_t>* cids)
{
    std::vector<Column> columns;
    std::vector<Column> attributes;
    columns.reserve(info.size());
    attributes.reserve(info.size());
    std::optional<Column> shape;
    for (std::size_t cid = 0; cid < info.size(); ++cid)
    {
        const TableColumn& stored = info[cid];
        Column column;
        column.stored = cids != nullptr ? (*cids)[cid] : static_cast<std::int32_t>(cid);
        column.name = stored.name;
        column.nullable = !stored.notNull;
        if (stored.primaryKey != 0)
        {
            if (!columns.empty() || !FoldsTo(stored.declaredType, "integer"))
                return std::nullopt; // GDAL makes another key its object id
            column.type = kFieldObjectId;
            columns.push_back(std::move(column));
            continue;
        }
        if (c.feature && EqualNoCase(column.name, c.geometryColumn))
        {
            column.type = kFieldGeometry;
            shape = std::move(column);
            continue;
        }
        column.type = FieldTypeOf(stored.declaredType, &column.width);
        if (column.type < 0)
            return std::nullopt;
        attributes.push_back(std::move(column));
    }
    if (columns.empty() || (c.feature && !shape))
        return std::nullopt;
    if (shape)
        columns.push_back(std::move(*shape));
    columns.insert(columns.end(), std::make_move_iterator(attributes.begin()),
                   std::make_move_iterator(attributes.end()));
    return columns;
}

void FailChanged(const std::string& table)
{
    Fail(GDB_E_FAILED, "the GeoPackage has changed since \"" + table +
                           "\" was read: the rest of its rows cannot be read");
}

namespace
{
// A value read from the file's pages (SqlitePages.h) as the SQLite half reads it, for the values whose reading
// needs none of SQLite's conversions: a null, a whole number in a field of numbers (within a
// whole-number field's range), a fraction in a field of fractions, a text in a text field, a blob
// in a blob field. False, with value left as it was, for any other (ReadValue reads it). inBlock:
// as PutText takes it.
bool ReadStraight(MemoryTable& table,
                  const Column& column,
                  std::int32_t position,
                  const RecordValue& read,
                  VARIANT& value,
                  VariantHolder& converted,
                  bool inBlock)
{
    const std::int32_t type = column.type;
    // Most values: a whole number of 32 bits, a fraction, a null, into a value not yet made.
    if (value.vt == VT_EMPTY)
    {
        if (read.type == SQLITE_INTEGER && type == kFieldInteger &&
            read.integer >= std::numeric_limits<std::int32_t>::min() &&
            read.integer <= std::numeric_limits<std::int32_t>::max())
        {
            value.vt = VT_I4;
            value.lVal = static_cast<std::int32_t>(read.integer);
            return true;
        }
        if (read.type == SQLITE_FLOAT && type == kFieldDouble)
        {
            value.vt = VT_R8;
            value.dblVal = read.real;
            return true;
        }
        if (read.type == SQLITE_NULL)
        {
            value.vt = VT_NULL;
            return true;
        }
    }
    switch (read.type)
    {
    case SQLITE_NULL:
        ClearStored(&value);
        value.vt = VT_NULL;
        return true;
    case SQLITE_INTEGER:
        if (type == kFieldInteger || type == kFieldSmallInteger)
        {
            const auto [low, high] = WholeNumberRange(type);
            if (read.integer < low || read.integer > high)
                return false;
            ClearStored(&value);
            PutNumber(type, static_cast<double>(read.integer), &value);
            return true;
        }
        [[fallthrough]];
    case SQLITE_FLOAT:
        if (type != kFieldDouble && type != kFieldSingle)
            return false;
        ClearStored(&value);
        PutNumber(type,
                  read.type == SQLITE_FLOAT ? read.real : static_cast<double>(read.integer),
                  &value);
        return true;
    case SQLITE_TEXT:
    {
        if (type != kFieldString)
            return false;
        ClearStored(&value);
        const auto* text = reinterpret_cast<const char*>(read.bytes);
        // A text up to its first NUL, as GDAL reads it.
        const auto* nul = static_cast<const char*>(std::memchr(text, 0, read.size));
        PutText(table, column, position,
                std::string_view(text, nul != nullptr ? static_cast<std::size_t>(nul - text)
                                                      : read.size),
                value, converted, inBlock);
        return true;
    }
    case SQLITE_BLOB:
        if (type != kFieldBlob)
            return false;
        ClearStored(&value);
        PutBlobValue(table, position, read.size > 0 ? read.bytes : nullptr, read.size, value,
                     converted);
        return true;
    default:
        return false;
    }
}

} // namespace

// The records of a table read from its pages under the open's lock, kept in the table's blocks
// by object id, its rows made from them when first asked for (KeptRowMaker).
struct KeptRecords
{
    using Kept = SqlitePages::KeptPayload; // a null payload: no row of that id
    std::vector<Kept> byOid;               // by object id - 1

    const Kept* Find(std::int64_t oid) const noexcept
    {
        if (oid < 1 || oid > static_cast<std::int64_t>(byOid.size()))
            return nullptr;
        const Kept& k = byOid[static_cast<std::size_t>(oid - 1)];
        return k.payload != nullptr ? &k : nullptr;
    }
};

// The deferred values of a snapshot's table, read from the state of the file its rows came from:
// from its kept records when it has them (Keep), else from the file.
class SnapshotDeferred final : public DeferredValues
{
  public:
    SnapshotDeferred(std::shared_ptr<SnapshotFile> file,
                     std::string table,
                     std::vector<Column> columns,
                     std::vector<std::int32_t> positions)
        : m_file(std::move(file)), m_table(std::move(table)), m_columns(std::move(columns)),
          m_positions(std::move(positions))
    {
    }

    // The state of the file the rows were read from (SnapshotSqlite::DataVersion, inside that
    // read).
    void ReadFrom(std::int64_t version) noexcept { m_version = version; }
    // The same of rows read from the pages of the table rooted at root under a lock of the
    // snapshot's own (FileRead): the file's change counter then. The deferred values are read
    // from the pages too, under locks of their own, while the counter stays.
    void ReadFromPages(std::uint32_t root, std::uint32_t counter) noexcept
    {
        m_root = root;
        m_counter = counter;
    }
    // The table's records, kept as the open read them: a row is completed from its record, and
    // from the file only when its values need SQLite's conversions.
    void Keep(std::shared_ptr<const KeptRecords> kept) noexcept { m_kept = std::move(kept); }

    void Complete(MemoryTable& table, std::int64_t oid, StoredRow& row) override
    {
        if (m_kept)
            if (const KeptRecords::Kept* k = m_kept->Find(oid);
                k != nullptr && FillFromRecord(table, k->payload, k->size, row) == 1)
                return;
        if (m_root != 0)
        {
            int filled = -1;
            {
                FileRead read(*m_file);
                if (read.Held())
                {
                    if (read.Pages().ChangeCounter() != m_counter)
                        FailChanged(m_table);
                    filled = FillFromPages(read.Pages(), table, oid, row);
                }
            }
            if (filled == 0)
                FailChanged(m_table);
            if (filled == 1)
                return;
        }
        Statements().Complete(table, oid, row);
    }

    void CompleteSome(MemoryTable& table, const std::vector<std::int64_t>& oids) override
    {
        try
        {
            if (m_kept)
            {
                for (const std::int64_t oid : oids)
                    if (StoredRow* row = table.PartialRow(oid))
                        Complete(table, oid, *row);
                return;
            }
            if (m_root != 0)
            {
                FileRead read(*m_file);
                if (read.Held())
                {
                    if (read.Pages().ChangeCounter() != m_counter)
                        return;
                    for (const std::int64_t oid : oids)
                        if (StoredRow* row = table.PartialRow(oid))
                            FillFromPages(read.Pages(), table, oid, *row);
                    return;
                }
            }
            Statements().CompleteSome(table, oids);
        }
        catch (...)
        {
            // What is left stays partial: each row is completed, or refused, when asked for.
        }
    }

    void CompleteAll(MemoryTable& table) override
    {
        if (m_kept)
        {
            for (std::int64_t oid = 1; oid <= table.RowSlots(); ++oid)
                if (StoredRow* row = table.PartialRow(oid))
                    Complete(table, oid, *row);
            return;
        }
        if (m_root != 0)
        {
            std::vector<std::int64_t> byStatement; // rows whose values need SQLite's conversions
            bool walked = false;
            {
                FileRead read(*m_file);
                if (read.Held())
                {
                    if (read.Pages().ChangeCounter() != m_counter)
                        FailChanged(m_table);
                    walked = read.Pages().ForEachRow(
                        m_root,
                        [&](std::int64_t oid, const std::uint8_t* payload, std::size_t size)
                        {
                            StoredRow* row = table.PartialRow(oid);
                            if (row == nullptr)
                                return true;
                            const int filled = FillFromRecord(table, payload, size, *row);
                            if (filled == 0)
                                byStatement.push_back(oid);
                            return filled >= 0;
                        });
                }
            }
            if (walked)
            {
                for (const std::int64_t oid : byStatement)
                    if (StoredRow* row = table.PartialRow(oid))
                        Complete(table, oid, *row);
                return;
            }
        }
        Statements().CompleteAll(table);
    }

  private:
    // The statements' reader, made when a read is first left to SQLite.
    DeferredStatements& Statements()
    {
        if (!m_statements)
        {
            m_statements = m_file->Sqlite().Deferred(m_table, m_columns, m_positions);
            m_statements->ReadFrom(m_version);
            if (m_root != 0)
                m_statements->ReadFromPages(m_counter);
        }
        return *m_statements;
    }

    // Fills the deferred values of row from its record, as the statements fill them: 1 once filled, 0 when
    // a value needs SQLite's conversions (the row is left to a statement), -1 when the record is
    // not the table's.
    int FillFromRecord(MemoryTable& table, const std::uint8_t* payload, std::size_t size,
                       StoredRow& row)
    {
        if (!m_record.Read(payload, size) || m_record.Count() != m_columns.size() ||
            m_record.Value(static_cast<std::size_t>(m_columns[0].stored)).type != SQLITE_NULL)
            return -1;
        VariantHolder converted;
        for (const std::int32_t p : m_positions)
        {
            const Column& column = m_columns[static_cast<std::size_t>(p)];
            const RecordValue value = m_record.Value(static_cast<std::size_t>(column.stored));
            // The shape, of a row made whole here (a kept row whose values need SQLite's
            // conversions, KeptRowMaker).
            if (column.type == kFieldGeometry)
            {
                if (value.type == SQLITE_BLOB)
                    ReadGpkgShape(value.bytes, value.size, m_table, row, &table);
                else if (value.type != SQLITE_NULL)
                    return 0;
                continue;
            }
            if (!ReadStraight(table, column, p, value,
                              *row.values[static_cast<std::size_t>(p)].Get(), converted, false))
                return 0;
        }
        table.Completed(row);
        return 1;
    }

    // FillFromRecord of the row of that id found in the pages: 1 once filled, 0 when the table
    // holds no such row, -1 when the row is left to a statement.
    int FillFromPages(SqlitePages& pages, MemoryTable& table, std::int64_t oid, StoredRow& row)
    {
        int filled = -1;
        const int found = pages.FindRow(
            m_root, oid,
            [&](std::int64_t, const std::uint8_t* payload, std::size_t size)
            { return (filled = FillFromRecord(table, payload, size, row)) == 1; });
        return found == 0 ? 0 : filled == 1 ? 1 : -1;
    }

    std::shared_ptr<SnapshotFile> m_file;
    std::string m_table;
    std::vector<Column> m_columns; // of the table, in host positions
    std::vector<std::int32_t> m_positions;
    std::unique_ptr<DeferredStatements> m_statements;
    std::int64_t m_version = 0; // of rows read through SQLite (ReadFrom)
    std::uint32_t m_root = 0; // of the table read from the pages (ReadFromPages); 0 for none
    std::uint32_t m_counter = 0;
    Record m_record;
    std::shared_ptr<const KeptRecords> m_kept;
};

namespace
{
// The rows of a table kept as its records (KeptRecords), each made when first asked for as the
// page reader would have placed it at the open; a row whose values need SQLite's conversions (or
// whose record is out of shape) is made whole by a statement of its own, from the state of the
// file the open read (a file changed since refuses it).
class KeptRowMaker final : public RowMaker
{
  public:
    KeptRowMaker(std::shared_ptr<const KeptRecords> kept,
                 std::string table,
                 std::vector<Column> columns,
                 std::vector<std::int32_t> read,
                 bool defers,
                 std::unique_ptr<SnapshotDeferred> whole)
        : m_kept(std::move(kept)), m_table(std::move(table)), m_columns(std::move(columns)),
          m_read(std::move(read)), m_defers(defers), m_whole(std::move(whole))
    {
    }

    StoredRow* Make(MemoryTable& table, std::int64_t oid, bool whole) override
    {
        StoredRow* row = table.BlockRow();
        const KeptRecords::Kept* kept = m_kept->Find(oid);
        if (kept == nullptr)
            Fail(GDB_E_FAILED, "\"" + m_table + "\" keeps no row " + std::to_string(oid));
        // A row asked for whole is read mostly for a few of its values (a text each made is
        // most of a row's making): its values are made as they are read.
        if (whole && Lazy(table, *kept, *row))
        {
            TakeExtent(table, *row);
            return row;
        }
        if (!Straight(table, *kept, *row, whole))
        {
            row = table.BlockRow(); // emptied
            m_whole->Complete(table, oid, *row);
        }
        TakeExtent(table, *row);
        return row;
    }

    bool NotesNoNumber(std::int64_t oid, const std::vector<std::int32_t>& positions) override
    {
        const KeptRecords::Kept* kept = m_kept->Find(oid);
        if (kept == nullptr || !m_record.Read(kept->payload, kept->size) ||
            m_record.Count() != m_columns.size())
            return false;
        for (const std::int32_t p : positions)
        {
            const Column& column = m_columns[static_cast<std::size_t>(p)];
            const RecordValue value = m_record.Value(static_cast<std::size_t>(column.stored));
            const bool whole = column.type == kFieldInteger || column.type == kFieldSmallInteger;
            // As ReadStraight reads a number: a null, a whole number within a whole-number
            // field's range, or any number in a field of fractions.
            if (value.type == SQLITE_NULL)
                continue;
            if (value.type == SQLITE_INTEGER && whole)
            {
                const auto [low, high] = WholeNumberRange(column.type);
                if (value.integer >= low && value.integer <= high)
                    continue;
            }
            else if ((value.type == SQLITE_INTEGER || value.type == SQLITE_FLOAT) && !whole)
                continue;
            return false;
        }
        return true;
    }

    void MakeValue(MemoryTable& table,
                   std::int64_t oid,
                   std::int32_t position,
                   VARIANT& value) override
    {
        if (oid != m_valuesOf)
        {
            m_valuesOf = 0;
            const KeptRecords::Kept* kept = m_kept->Find(oid);
            if (kept == nullptr || !m_values.Read(kept->payload, kept->size))
                Fail(GDB_E_FAILED, "\"" + m_table + "\" keeps no row " + std::to_string(oid));
            m_valuesOf = oid;
        }
        const Column& column = m_columns[static_cast<std::size_t>(position)];
        VariantHolder converted;
        if (!ReadStraight(table, column, position,
                          m_values.Value(static_cast<std::size_t>(column.stored)), value,
                          converted, true))
            Fail(GDB_E_FAILED, "\"" + m_table + "\" cannot make a value of row " +
                                   std::to_string(oid));
    }

  private:
    // The row made lazy (StoredRow::lazy) from its record, its shape placed: false, with the row
    // left as it was, unless each of its values reads as it is (ReadStraight), without a
    // conversion that may refuse it (a text longer than its field), so that making it later
    // gives what making it now would and fails no read.
    bool Lazy(MemoryTable& table, const KeptRecords::Kept& kept, StoredRow& row)
    {
        if (!m_record.Read(kept.payload, kept.size) || m_record.Count() != m_columns.size() ||
            m_record.Value(static_cast<std::size_t>(m_columns[0].stored)).type != SQLITE_NULL)
            return false;
        RecordValue shape;
        for (std::size_t p = 1; p < m_columns.size(); ++p)
        {
            const Column& column = m_columns[p];
            const RecordValue value = m_record.Value(static_cast<std::size_t>(column.stored));
            if (column.type == kFieldGeometry)
            {
                if (value.type == SQLITE_INTEGER || value.type == SQLITE_FLOAT)
                    return false;
                shape = value;
                continue;
            }
            if (!ReadsAsItIs(column, value))
                return false;
        }
        // A text's bytes are what SQLite gives for its blob.
        if (shape.type == SQLITE_BLOB || shape.type == SQLITE_TEXT)
            ReadGpkgShape(shape.bytes, shape.size, m_table, row, &table, true);
        row.partial = false;
        row.lazy = true;
        return true;
    }

    // Whether ReadStraight reads the value for the column as it is, without a conversion of the
    // table's (Convert): a null, a whole number within a whole-number field's range, a number in
    // a field of fractions, a text in a text field of no more bytes than its width (its UTF-16
    // units are no more than its UTF-8 bytes).
    static bool ReadsAsItIs(const Column& column, const RecordValue& value) noexcept
    {
        switch (value.type)
        {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER:
            if (column.type == kFieldInteger || column.type == kFieldSmallInteger)
            {
                const auto [low, high] = WholeNumberRange(column.type);
                return value.integer >= low && value.integer <= high;
            }
            return column.type == kFieldDouble || column.type == kFieldSingle;
        case SQLITE_FLOAT:
            return column.type == kFieldDouble || column.type == kFieldSingle;
        case SQLITE_TEXT:
            return column.type == kFieldString &&
                   (column.width <= 0 || value.size <= static_cast<std::size_t>(column.width));
        default:
            return false;
        }
    }

    // The row made from its record, as ReadRows places it; false when a value needs SQLite's
    // conversions or the record is not the table's.
    bool Straight(MemoryTable& table, const KeptRecords::Kept& kept, StoredRow& row, bool whole)
    {
        if (!m_record.Read(kept.payload, kept.size) || m_record.Count() != m_columns.size() ||
            m_record.Value(static_cast<std::size_t>(m_columns[0].stored)).type != SQLITE_NULL)
            return false;
        VariantHolder converted;
        auto make = [&](std::int32_t position)
        {
            const Column& column = m_columns[static_cast<std::size_t>(position)];
            const RecordValue value = m_record.Value(static_cast<std::size_t>(column.stored));
            if (column.type != kFieldGeometry)
                return ReadStraight(table, column, position, value,
                                    *row.values[static_cast<std::size_t>(position)].Get(),
                                    converted, true);
            // A text's bytes are what SQLite gives for its blob.
            if (value.type == SQLITE_BLOB || value.type == SQLITE_TEXT)
                ReadGpkgShape(value.bytes, value.size, m_table, row, &table, true);
            return value.type != SQLITE_INTEGER && value.type != SQLITE_FLOAT;
        };
        if (whole)
        {
            for (std::size_t p = 1; p < m_columns.size(); ++p)
                if (!make(static_cast<std::int32_t>(p)))
                    return false;
        }
        else
            for (std::size_t k = 1; k < m_read.size(); ++k)
                if (!make(m_read[k]))
                    return false;
        row.partial = !whole && m_defers;
        return true;
    }

    std::shared_ptr<const KeptRecords> m_kept;
    std::string m_table;
    std::vector<Column> m_columns;    // of the table, in host positions
    std::vector<std::int32_t> m_read; // the positions read with the rows (the object id first)
    bool m_defers;
    std::unique_ptr<SnapshotDeferred> m_whole; // every position but the object id
    Record m_record;
    Record m_values;             // of the row whose values MakeValue made last
    std::int64_t m_valuesOf = 0; // its object id; 0 for none
};
} // namespace

namespace
{
class GpkgSnapshotSource final : public MemoryTableSource
{
  public:
    explicit GpkgSnapshotSource(std::shared_ptr<SnapshotFile> file) : m_file(std::move(file))
    {
        ReadCatalogue();
    }

    std::vector<std::pair<std::string, bool>> TableNames() override
    {
        std::vector<std::pair<std::string, bool>> names;
        for (const ClassEntry& c : m_classes)
            names.emplace_back(c.name, c.feature);
        return names;
    }

    ComPtr<MemoryTable> ReadTable(MemoryWorkspace* workspace,
                                  const std::string& name,
                                  const std::vector<std::string>* fields,
                                  bool textsFit) override
    {
        const auto entry = std::find_if(m_classes.begin(), m_classes.end(),
                                        [&](const ClassEntry& c) { return c.name == name; });
        if (entry == m_classes.end())
            Fail(GDB_E_NOT_FOUND, "the GeoPackage has no table \"" + name + "\"");
        if (m_ownReads)
            if (ComPtr<MemoryTable> table = ReadOwn(workspace, *entry, fields, textsFit))
                return table;
        ComPtr<MemoryTable> table;
        {
            const SqliteRead read(m_file->Sqlite());
            table = Read(workspace, *entry, fields, textsFit);
        }
        // The table holds its rows now: the pages SQLite kept for the read go back.
        m_file->Sqlite().ReleaseMemory();
        return table;
    }

    sqlite3* Connection() noexcept override
    {
        try
        {
            return m_file->Sqlite().Connection();
        }
        catch (...)
        {
            return nullptr;
        }
    }

    int ReadStoredRows(std::string_view table,
                       const std::vector<std::string>& columns,
                       const std::function<bool(const std::vector<RecordValue>&)>& row) override
    {
        if (!m_ownReads)
            return -1;
        FileRead read(*m_file);
        if (!read.Held() || read.Pages().SchemaCookie() != m_schemaCookie)
            return -1;
        return StoredRows(read.Pages(), m_schema, table, columns, row);
    }

    bool SchemaEntries(std::string_view type,
                       std::vector<std::pair<std::string, std::string>>& entries) override
    {
        if (!m_ownReads)
            return false;
        for (const SchemaEntry& e : m_schema)
            if (e.type == type)
                entries.emplace_back(e.name, e.sql);
        return true;
    }

    std::shared_ptr<void> HoldReads() override { return std::make_shared<FileRead>(*m_file); }

  private:
    // An entry of sqlite_master as the catalogue read it from the pages.
    struct SchemaEntry
    {
        std::string type;
        std::string name;
        std::string folded; // the name folded (FoldName) of a table
        std::int64_t root = 0;
        std::string sql; // empty for none

        // The columns sql declares (ReadCreateTable), read once; null when it is not read so.
        const TableDefinition* Definition() const
        {
            if (!m_read)
            {
                m_definition = ReadCreateTable(sql);
                m_read = true;
            }
            return m_definition ? &*m_definition : nullptr;
        }

      private:
        mutable std::optional<TableDefinition> m_definition;
        mutable bool m_read = false;
    };

    // The table of that folded name in schema; null when none.
    static const SchemaEntry* FindTable(const std::vector<SchemaEntry>& schema,
                                        std::string_view folded)
    {
        for (const SchemaEntry& e : schema)
            if (e.folded == folded && e.type == "table")
                return &e;
        return nullptr;
    }

    // The rows of the table of that name (of schema) as ReadStoredRows gives them.
    static int StoredRows(SqlitePages& pages,
                          const std::vector<SchemaEntry>& schema,
                          std::string_view table,
                          const std::vector<std::string>& columns,
                          const std::function<bool(const std::vector<RecordValue>&)>& row)
    {
        const SchemaEntry* entry = FindTable(schema, FoldName(table));
        if (entry == nullptr || entry->root < 2 ||
            entry->root > std::numeric_limits<std::uint32_t>::max())
            return -1;
        const TableDefinition* definition = entry->Definition();
        if (definition == nullptr)
            return -1;
        std::vector<std::size_t> places;
        for (const std::string& column : columns)
        {
            const int at = ColumnIndex(*definition, column);
            if (at < 0)
                return -1;
            places.push_back(static_cast<std::size_t>(at));
        }
        Record record;
        std::vector<RecordValue> values(columns.size());
        bool refused = false;
        const bool read = pages.ForEachRow(
            static_cast<std::uint32_t>(entry->root),
            [&](std::int64_t rowid, const std::uint8_t* payload, std::size_t size)
            {
                // A record of fewer values than the table has columns takes their defaults.
                if (!record.Read(payload, size) || record.Count() != definition->columns.size())
                    return false;
                for (std::size_t k = 0; k < places.size(); ++k)
                    if (!StoredColumnValue(record, *definition, places[k], rowid, values[k]))
                        return false;
                refused = !row(values);
                return !refused;
            });
        return read ? 1 : refused ? 0 : -1;
    }

    void ReadCatalogue()
    {
        if (ReadCatalogueFromPages())
            return;
        m_tables.clear();
        m_aliases.clear();
        m_classes.clear();
        m_roots.reset();
        m_file->Sqlite().ReadCatalogue(m_tables, m_aliases, m_classes);
    }

    // The catalogue as ReadCatalogueBySqlite reads it, from the pages under a lock of the
    // snapshot's own (FileRead), with the columns of each table from its CREATE TABLE statement,
    // so that SQLite prepares no statement (and reads none of its schema) to open the file; false
    // when anything is not as this reader reads it, or would make the snapshot decline the file:
    // SQLite's reading decides then.
    bool ReadCatalogueFromPages()
    {
        FileRead read(*m_file);
        if (!read.Held())
            return false;
        SqlitePages& pages = read.Pages();
        std::vector<SchemaEntry> schema;
        Record record;
        if (!pages.ForEachSchemaRow(
                [&](std::int64_t, const std::uint8_t* payload, std::size_t size)
                {
                    SchemaEntry e;
                    if (!record.Read(payload, size) || record.Count() != 5 ||
                        !PlainText(record.Value(0), e.type) || !PlainText(record.Value(1), e.name))
                        return false;
                    if (e.type == "table")
                        e.folded = FoldName(e.name);
                    const RecordValue root = record.Value(3), sql = record.Value(4);
                    if (root.type == SQLITE_INTEGER)
                        e.root = root.integer;
                    else if (root.type != SQLITE_NULL)
                        return false;
                    if (sql.type != SQLITE_NULL && !PlainText(sql, e.sql))
                        return false;
                    schema.push_back(std::move(e));
                    return true;
                }))
            return false;
        std::set<std::string> tables;
        for (const SchemaEntry& e : schema)
            if (e.type == "table")
                tables.insert(e.folded);
        const auto has = [&](const char* name) { return tables.count(FoldName(name)) != 0; };
        if (!has("gpkg_contents") || !has("gpkg_spatial_ref_sys") ||
            !has("gpkg_geometry_columns"))
            return false;
        // A null reads as an empty text, as the statements' texts read it.
        const auto text = [](const RecordValue& v, std::string& out)
        { return v.type == SQLITE_NULL ? (out.clear(), true) : PlainText(v, out); };
        // Feature datasets and domains (ReadCatalogueBySqlite), and the fields' aliases.
        if (has(kDatasetsTable) &&
            StoredRows(pages, schema, kDatasetsTable, {},
                       [](const std::vector<RecordValue>&) { return false; }) != 1)
            return false;
        if (has("gpkg_data_columns") &&
            StoredRows(pages, schema, "gpkg_data_columns", {"constraint_name"},
                       [](const std::vector<RecordValue>& v)
                       { return v[0].type == SQLITE_NULL; }) != 1)
            return false;
        std::map<std::pair<std::string, std::string>, std::string> aliases;
        if (has(kAliasTable) &&
            StoredRows(pages, schema, kAliasTable, {"table_name", "field_name", "alias"},
                       [&](const std::vector<RecordValue>& v)
                       {
                           std::string table, field, alias;
                           if (!text(v[0], table) || !text(v[1], field) || !text(v[2], alias))
                               return false;
                           aliases.emplace(std::pair{FoldName(table), FoldName(field)},
                                           std::move(alias));
                           return true;
                       }) != 1)
            return false;

        // gpkg_contents in its order, of the data types read.
        std::vector<std::pair<std::string, std::string>> contents;
        if (StoredRows(pages, schema, "gpkg_contents", {"table_name", "data_type"},
                       [&](const std::vector<RecordValue>& v)
                       {
                           std::string name, type;
                           if (v[1].type == SQLITE_NULL)
                               return true;
                           if (!PlainText(v[0], name) || !PlainText(v[1], type))
                               return false;
                           if (type == "features" || type == "attributes")
                               contents.emplace_back(std::move(name), std::move(type));
                           return true;
                       }) != 1)
            return false;
        struct Geometry
        {
            bool hasColumn = false;
            std::string column, type;
            std::optional<std::int64_t> srs;
            std::int64_t z = 0, m = 0;
        };
        std::multimap<std::string, Geometry> geometries; // by lower(table_name)
        if (StoredRows(pages, schema, "gpkg_geometry_columns",
                       {"table_name", "column_name", "geometry_type_name", "srs_id", "z", "m"},
                       [&](const std::vector<RecordValue>& v)
                       {
                           if (v[0].type == SQLITE_NULL)
                               return true; // joined to no table
                           std::string table;
                           Geometry g;
                           g.hasColumn = v[1].type != SQLITE_NULL;
                           if (!PlainText(v[0], table) || !text(v[1], g.column) ||
                               !text(v[2], g.type) || v[4].type != SQLITE_INTEGER ||
                               v[5].type != SQLITE_INTEGER ||
                               (v[3].type != SQLITE_INTEGER && v[3].type != SQLITE_NULL))
                               return false;
                           if (v[3].type == SQLITE_INTEGER)
                               g.srs = v[3].integer;
                           g.z = v[4].integer;
                           g.m = v[5].integer;
                           geometries.emplace(FoldName(table), std::move(g));
                           return true;
                       }) != 1)
            return false;
        struct Reference
        {
            std::string organization, definition;
            std::int64_t code = 0;
        };
        std::map<std::int64_t, Reference> references; // by srs_id, the table's rowid
        const TableDefinition* srsDefinition =
            FindTable(schema, "gpkg_spatial_ref_sys")->Definition();
        if (srsDefinition == nullptr || srsDefinition->rowidColumn < 0 ||
            srsDefinition->rowidColumn != ColumnIndex(*srsDefinition, "srs_id") ||
            StoredRows(pages, schema, "gpkg_spatial_ref_sys",
                       {"srs_id", "organization", "organization_coordsys_id", "definition"},
                       [&](const std::vector<RecordValue>& v)
                       {
                           Reference r;
                           if (!text(v[1], r.organization) || !text(v[3], r.definition) ||
                               (v[2].type != SQLITE_INTEGER && v[2].type != SQLITE_NULL))
                               return false;
                           r.code = v[2].type == SQLITE_INTEGER ? v[2].integer : 0;
                           references[v[0].integer] = std::move(r);
                           return true;
                       }) != 1)
            return false;

        std::vector<ClassEntry> classes;
        std::set<std::string> listed;
        for (const auto& listedClass : contents)
        {
            const std::string& name = listedClass.first;
            const std::string& type = listedClass.second;
            const std::string folded = FoldName(name);
            if (!listed.insert(folded).second)
                return false; // one table listed twice
            if (EqualNoCase(name, kDatasetsTable) || EqualNoCase(name, kAliasTable))
                continue;
            ClassEntry c;
            c.name = name;
            c.feature = type == "features";
            const auto [first, last] = geometries.equal_range(folded);
            if (std::distance(first, last) > 1)
                return false;
            if (c.feature)
            {
                if (first == last || !first->second.hasColumn)
                    return false;
                const Geometry& g = first->second;
                c.geometryColumn = g.column;
                c.geometryType = GeometryTypeOf(g.type);
                if (g.z > 1 || g.m > 1 || g.z < 0 || g.m < 0)
                    return false;
                c.hasZ = g.z == 1;
                c.hasM = g.m == 1;
                const auto reference = g.srs ? references.find(*g.srs) : references.end();
                if (reference == references.end())
                    return false;
                const Reference& r = reference->second;
                if (!EqualNoCase(r.organization, "EPSG") || r.code <= 0 ||
                    r.code > std::numeric_limits<int>::max() || *g.srs <= 0)
                    return false;
                if (FAILED(CreateSpatialReferenceFromStoredEpsg(static_cast<int>(r.code),
                                                                r.definition, c.reference.Put())) ||
                    !c.reference)
                    return false;
            }
            const SchemaEntry* stored = FindTable(schema, folded);
            if (stored == nullptr)
                return false;
            const TableDefinition* definition = stored->Definition();
            if (definition == nullptr)
                return false;
            std::optional<std::vector<Column>> columns = ColumnsOf(c, definition->columns);
            if (!columns)
                return false;
            c.columns = std::move(*columns);
            classes.push_back(std::move(c));
        }
        m_tables = std::move(tables);
        m_aliases = std::move(aliases);
        m_classes = std::move(classes);
        m_roots.emplace();
        for (const SchemaEntry& e : schema)
            if (e.type == "table")
                (*m_roots)[e.folded] = e.root;
        m_rootsVersion = pages.SchemaCookie();
        m_schemaCookie = pages.SchemaCookie();
        m_schema = std::move(schema);
        m_ownReads = true;
        return true;
    }

    ComPtr<MemoryTable> Read(MemoryWorkspace* workspace,
                             const ClassEntry& c,
                             const std::vector<std::string>* wanted,
                             bool textsFit)
    {
        TableRead read = MakeTable(workspace, c, wanted, textsFit);
        if (!ReadPages(c, read))
        {
            // Read through SQLite, into a table that has seen nothing of the pages.
            read = MakeTable(workspace, c, wanted, textsFit);
            m_file->Sqlite().ReadAllRows(c, read);
        }
        // Inside the read: the state of the file the rows come from.
        if (read.later != nullptr)
            read.later->ReadFrom(m_file->Sqlite().DataVersion());
        return read.table;
    }

    TableRead MakeTable(MemoryWorkspace* workspace,
                        const ClassEntry& c,
                        const std::vector<std::string>* wanted,
                        bool textsFit)
    {
        const std::vector<Column>& columns = c.columns;
        auto fields = MakeObject<Fields>();
        for (const Column& column : columns)
        {
            Field& field = AddFrozenField(*fields, column.name, column.type);
            if (column.type == kFieldObjectId)
                field.nullable = false;
            else if (column.type == kFieldGeometry)
            {
                field.geometryDef =
                    MakeFrozenGeometryDef(c.geometryType, c.hasZ, c.hasM, c.reference);
            }
            else
            {
                if (!m_aliases.empty())
                {
                    const auto alias = m_aliases.find({FoldName(c.name), FoldName(column.name)});
                    if (alias != m_aliases.end())
                        field.alias = alias->second;
                }
                field.length = column.type == kFieldString ? column.width : 0;
                field.nullable = column.nullable;
            }
        }
        fields->frozen = true;
        TableRead read;
        read.table = MakeObject<MemoryTable>(workspace, c.name, fields);
        // The columns selected, by host position, and those deferred. A deferred text of a
        // limited width is selected too, unless the caller knows the texts fit: a text longer
        // than its field refuses the read now, as in full (its UTF-8 bytes are at least its
        // UTF-16 units, so only a text of more bytes than its width is read and checked).
        std::vector<std::int32_t> deferred;
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            const Column& column = columns[i];
            const auto position = static_cast<std::int32_t>(i);
            const bool readNow = wanted == nullptr || column.type == kFieldObjectId ||
                                 column.type == kFieldGeometry ||
                                 std::any_of(wanted->begin(), wanted->end(),
                                             [&](const std::string& name)
                                             { return EqualNoCase(name, column.name); });
            if (!readNow)
                deferred.push_back(position);
            if (readNow || (!textsFit && column.type == kFieldString && column.width > 0))
            {
                read.selected.push_back(position);
                read.onlyChecked.push_back(!readNow);
            }
        }
        if (!deferred.empty())
        {
            auto reader = std::make_unique<SnapshotDeferred>(m_file, c.name, columns, deferred);
            read.later = reader.get();
            read.table->DeferValues(deferred, std::move(reader));
        }
        return read;
    }

    // Reads the table's rows straight from the file's pages (SqlitePages.h), each row whose
    // values need SQLite's conversions by a statement of its own; false when the pages are not
    // read that way (the table then holds what it may have placed, to be made again).
    bool ReadPages(const ClassEntry& c, TableRead& read)
    {
        // The root page of the table, of the schema as the read sees it: the statement's read of
        // the schema's version holds the file's read lock until the read ends. The root pages are
        // read again once the schema has changed (as a VACUUM changes it).
        std::int64_t version = 0;
        if (!m_file->Sqlite().SchemaVersion(version))
            return false;
        if (!m_roots || version != m_rootsVersion)
        {
            m_roots.emplace();
            m_rootsVersion = version;
            *m_roots = m_file->Sqlite().RootPages();
        }
        const auto found = m_roots->find(FoldName(c.name));
        if (found == m_roots->end() || found->second < 2 ||
            found->second > std::numeric_limits<std::uint32_t>::max())
            return false;
        const std::int64_t root = found->second;
        std::optional<SqlitePages> pages = m_file->Sqlite().PagesInRead();
        if (!pages)
            return false;
        return ReadRows(c, read, *pages, static_cast<std::uint32_t>(root), true);
    }

    // A table read under a lock of the snapshot's own (FileRead) from its pages, with the root
    // pages of the catalogue's read, while the schema is the one the catalogue read; null when
    // the file or a row is not read that way (the table is read through SQLite then).
    ComPtr<MemoryTable> ReadOwn(MemoryWorkspace* workspace,
                                const ClassEntry& c,
                                const std::vector<std::string>* wanted,
                                bool textsFit)
    {
        FileRead file(*m_file);
        if (!file.Held() || file.Pages().SchemaCookie() != m_schemaCookie)
            return nullptr;
        const auto found = m_roots->find(FoldName(c.name));
        if (found == m_roots->end() || found->second < 2 ||
            found->second > std::numeric_limits<std::uint32_t>::max())
            return nullptr;
        const auto root = static_cast<std::uint32_t>(found->second);
        TableRead read = MakeTable(workspace, c, wanted, textsFit);
        const std::uint32_t counter = file.Pages().ChangeCounter();
        if (read.later != nullptr)
            read.later->ReadFromPages(root, counter);
        // A table read for some fields whose texts fit is kept as its records: the rows a reader
        // never asks for are never made.
        if (wanted != nullptr && textsFit)
        {
            if (!KeepRows(c, read, file.Pages(), root, counter))
                return nullptr;
        }
        else if (!ReadRows(c, read, file.Pages(), root, false))
            return nullptr;
        return read.table;
    }

    // Keeps the records of the table rooted at root in its blocks, its rows made from them when
    // first asked for (KeptRowMaker); false when the pages are not read that way.
    bool KeepRows(const ClassEntry& c,
                  TableRead& read,
                  SqlitePages& pages,
                  std::uint32_t root,
                  std::uint32_t counter)
    {
        MemoryTable& table = *read.table;
        auto kept = std::make_shared<KeptRecords>();
        // The records stay in the pages they were read in (a record put together from overflow
        // pages in a copy of its own), which the table keeps. Object ids as PlaceRow takes them.
        std::vector<SqlitePages::PageRun> runs;
        std::size_t rows = 0;
        if (!pages.KeepPayloads(root, std::numeric_limits<std::int32_t>::max(), kept->byOid, rows,
                                runs))
            return false;
        table.KeepBytes(std::move(runs));
        // The ids of the rows, unless they are every id up to the last.
        const std::vector<KeptRecords::Kept>& byOid = kept->byOid;
        std::vector<std::int64_t> oids;
        if (rows != byOid.size())
            for (std::size_t at = 0; at < byOid.size(); ++at)
                if (byOid[at].payload != nullptr)
                    oids.push_back(static_cast<std::int64_t>(at) + 1);
        std::vector<std::int32_t> all;
        for (std::size_t p = 1; p < c.columns.size(); ++p)
            all.push_back(static_cast<std::int32_t>(p));
        auto whole = std::make_unique<SnapshotDeferred>(m_file, c.name, c.columns, all);
        whole->ReadFromPages(root, counter);
        if (read.later != nullptr)
            read.later->Keep(kept);
        table.MakeRowsLater(
            static_cast<std::int64_t>(byOid.size()), rows != byOid.size() ? &oids : nullptr,
            std::make_unique<KeptRowMaker>(kept, c.name, c.columns, read.selected,
                                           read.later != nullptr, std::move(whole)));
        return true;
    }

    // The rows of the table rooted at root, each whose values need SQLite's conversions by a
    // statement of its own when byStatement (inside SQLite's read), else ending the read; false
    // when the pages are not read that way (the table then holds what it may have placed).
    bool ReadRows(const ClassEntry& c,
                  TableRead& read,
                  SqlitePages& pages,
                  std::uint32_t root,
                  bool byStatement)
    {
        const std::vector<Column>& columns = c.columns;
        MemoryTable& table = *read.table;
        Record record;
        VariantHolder v;
        // A row whose values need SQLite's conversions, read by a statement.
        std::function<bool(std::int64_t)> one;
        return pages.ForEachRow(
            root,
            [&](std::int64_t oid, const std::uint8_t* payload, std::size_t bytes)
            {
                // A record of fewer values than the table has columns takes their defaults (or
                // leaves a computed column out); the object id is the rowid, stored as a null.
                if (!record.Read(payload, bytes) || record.Count() != columns.size() ||
                    record.Value(static_cast<std::size_t>(columns[0].stored)).type != SQLITE_NULL)
                    return false;
                // The row goes into the table's blocks (left there, emptied, when it is read by a
                // statement instead).
                StoredRow* row = table.BlockRow();
                row->partial = read.later != nullptr;
                bool straight = true;
                for (std::size_t k = 1; k < read.selected.size() && straight; ++k)
                {
                    const std::int32_t position = read.selected[k];
                    const auto at = static_cast<std::size_t>(position);
                    const Column& column = columns[at];
                    const RecordValue value = record.Value(static_cast<std::size_t>(column.stored));
                    VARIANT& into = *row->values[at].Get();
                    if (read.onlyChecked[k])
                        straight =
                            value.type != SQLITE_FLOAT &&
                            (TextBytes(value) <= static_cast<std::size_t>(column.width) ||
                             ReadStraight(table, column, position, value, into, v, false));
                    else if (column.type == kFieldGeometry)
                    {
                        if (value.type == SQLITE_BLOB)
                            ReadGpkgShape(value.bytes, value.size, c.name, *row, &table);
                        else
                            straight = value.type == SQLITE_NULL;
                    }
                    else
                        straight = ReadStraight(table, column, position, value, into, v, true);
                }
                if (straight)
                {
                    TakeExtent(table, *row);
                    table.PlaceRow(oid, row);
                    return true;
                }
                if (!byStatement)
                    return false;
                if (!one)
                    one = m_file->Sqlite().RowReader(c, read);
                return one(oid);
            });
    }

    // The bytes of a value as text, as sqlite3_column_bytes gives them (a fraction's not asked).
    static std::size_t TextBytes(const RecordValue& value)
    {
        if (value.type == SQLITE_INTEGER)
            return std::to_string(value.integer).size();
        return value.type == SQLITE_NULL ? 0 : value.size;
    }

    std::shared_ptr<SnapshotFile> m_file;
    std::vector<ClassEntry> m_classes;
    std::set<std::string> m_tables; // the file's tables, by folded name
    std::map<std::pair<std::string, std::string>, std::string> m_aliases;
    // The tables' root pages by folded name (ReadPages), of that version of the schema.
    std::optional<std::map<std::string, std::int64_t>> m_roots;
    std::int64_t m_rootsVersion = 0;
    // The catalogue read from the pages (ReadCatalogueFromPages), its schema's entries and
    // cookie: the tables are read from the pages while the schema stays.
    bool m_ownReads = false;
    std::vector<SchemaEntry> m_schema;
    std::uint32_t m_schemaCookie = 0;
};
} // namespace
} // namespace rovadel::host::gdb::snapshot

namespace rovadel::host
{
HRESULT OpenGeoPackageSnapshot(const std::string& path, IWorkspace** workspace)
{
    return gdb::GuardCalls(
        IidOf<IWorkspace>(),
        [&]
        {
            if (workspace == nullptr)
                return E_POINTER;
            *workspace = nullptr;
            std::shared_ptr<gdb::snapshot::SnapshotFile> file;
            if (path.starts_with("/vsimem/"))
            {
                // A file of GDAL's memory: its bytes, read from a copy. There is none while GDAL
                // is not loaded.
                std::vector<unsigned char> bytes;
                const detail::GdalPart* gdal = detail::GdalIfLoaded();
                if (gdal == nullptr || !gdal->memoryFileBytes(path, bytes))
                    return S_FALSE;
                file = gdb::snapshot::SnapshotFile::OfBytes(path, std::move(bytes));
            }
            else
                file = gdb::snapshot::SnapshotFile::OpenPath(path);
            if (!file)
                return S_FALSE;
            std::unique_ptr<gdb::snapshot::GpkgSnapshotSource> source;
            try
            {
                source = std::make_unique<gdb::snapshot::GpkgSnapshotSource>(std::move(file));
            }
            catch (const gdb::snapshot::NotForSnapshot&)
            {
                return S_FALSE;
            }
            catch (const gdb::GdbError&)
            {
                return S_FALSE; // not a GeoPackage this reader reads: GDAL says why
            }
            auto snapshot = MakeObject<gdb::MemoryWorkspace>();
            snapshot->ReadFrom(path, std::move(source));
            *workspace = static_cast<IWorkspace*>(snapshot.Detach());
            return S_OK;
        });
}
} // namespace rovadel::host
