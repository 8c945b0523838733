/*
 * Keeps a table's rows in memory, the row of object id n in slot n - 1 of m_rows; an empty slot is
 * an id without a row or a row still to be made. Rows are written or appended by callers, placed
 * in rising id order through BlockRow and PlaceRow, or made by a RowMaker when first asked for,
 * and their values may arrive later still. MemoryRow objects read stored values in place and are
 * listed as readers, so UpdateValue, Write and Remove call CopyForReaders before they change a
 * stored row. SelectIds picks ids by window and where clause, and MemoryRowReader turns such ids
 * into rows for a cursor.
 */
#include "MemoryTable.h"

#include "FilterParts.h"
#include "HelperObjects.h"
#include "MemoryWorkspace.h"
#include "geometry/ShapeObject.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "platform/win/Crt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace rovadel::host::gdb
{
namespace
{
// Whether segment a-b meets the window (Liang-Barsky clipping; touching counts).
bool SegmentMeets(
    const Vertex& a, const Vertex& b, double xmin, double ymin, double xmax, double ymax)
{
    // t0 to t1 is the stretch of the segment that lies inside the bounds tested so far, with 0 at
    // a and 1 at b.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // A point at t is inside bound i when t * p[i] <= q[i], the bounds being left, right, bottom
    // and top. For (0,5)-(10,5) and a window of x 4 to 6, y 0 to 10, the left bound gives -4 / -10
    // = 0.4 for t0 and the right one 6 / 10 = 0.6 for t1; y does not change, and the segment meets
    // the window.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - xmin, xmax - a.x, a.y - ymin, ymax - a.y};
    for (int i = 0; i < 4; ++i)
    {
        // The segment runs parallel to this bound, so q alone decides, and the division below is
        // avoided. A segment of two equal vertices takes this path for the four bounds and is
        // tested as a point.
        if (p[i] == 0.0)
        {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means that the segment enters through this bound, a positive one that it
        // leaves.
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        // Equality passes, which is how a touch at a single point counts.
        if (t0 > t1)
            return false;
    }
    return true;
}
} // namespace

// Leaves hasExtent alone when the shape is empty or cannot tell its envelope, so a new row stays
// without an extent and no spatial filter meets it.
void StoredRow::TakeExtentOf(IGeometry* of)
{
    VARIANT_BOOL empty = VARIANT_TRUE;
    ComPtr<IEnvelope> e;
    if (SUCCEEDED(of->get_IsEmpty(&empty)) && empty == VARIANT_FALSE &&
        SUCCEEDED(of->get_Envelope(e.Put())) && e)
    {
        e->QueryCoords(&xmin, &ymin, &xmax, &ymax);
        hasExtent = true;
    }
}

// Without shared state the table makes its own, so m_shared is set in either case; tables given
// the same one pass spare rows on to each other.
MemoryTable::MemoryTable(MemoryWorkspace* workspace,
                         std::string name,
                         ComPtr<Fields> fields,
                         std::shared_ptr<MemoryShared> shared)
    : TableFace(false), m_shared(shared ? std::move(shared) : std::make_shared<MemoryShared>())
{
    m_workspaceFace = workspace == nullptr ? nullptr : static_cast<IWorkspace*>(workspace);
    m_name = std::move(name);
    m_fields = std::move(fields);
    LayOut();
}

// ---- the blocks of rows placed from a file ----------------------------------------------------

// Rows in blocks of a growing number of rows (a table of a few rows takes little) up to 64 (the
// last block of a table leaves little unused), their values in a block of their own for each
// block of rows, and bytes (shapes, texts) in chunks.
struct MemoryTable::Blocks
{
    // Row blocks hold 8, 16, 32 and then 64 rows. Chunks start at 1024 bytes and double up to 64
    // KiB.
    static constexpr std::size_t kFirstRows = 8;
    static constexpr std::size_t kMostRows = 64;
    static constexpr std::size_t kFirstChunk = 1024;
    static constexpr std::size_t kChunk = 64 * 1024;

    // Rows and values lie in arrays of their own, so their addresses hold while these vectors
    // grow; m_rows and reading rows keep plain pointers to them.
    std::vector<std::unique_ptr<StoredRow[]>> rows;
    std::vector<std::size_t> sizes; // the rows of each block
    std::vector<std::unique_ptr<VariantHolder[]>> values;
    // The row handed out last is at index given - 1, which PlaceRow and Make use to recognise it.
    std::size_t given = 0; // rows of the last block given by BlockRow
    bool pending = false;  // the row given last is not placed yet
    struct Chunk
    {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size;
    };
    std::vector<Chunk> chunks;
    std::size_t used = 0; // bytes of the last chunk given
    // Buffers held here only to live as long as the blocks do.
    std::vector<std::unique_ptr<std::uint8_t[]>> kept; // KeepBytes

    bool Holds(const void* p) const noexcept
    {
        const auto* at = static_cast<const std::uint8_t*>(p);
        return std::any_of(chunks.begin(), chunks.end(), [&](const Chunk& c)
                           { return at >= c.bytes.get() && at < c.bytes.get() + c.size; });
    }
    // Empties a value of a row in the blocks: a text in them is left to them.
    void Clear(VARIANT* value) const noexcept
    {
        // A text inside a chunk was not allocated as a BSTR of its own and must not be freed as
        // one, so only the type tag is reset.
        if (value->vt == VT_BSTR && Holds(value->bstrVal))
            value->vt = VT_EMPTY;
        else
            ClearStored(value);
    }
};

// Takes ownership of the buffers. Moving the pointers does not move the bytes, so addresses into
// them stay good.
void MemoryTable::KeepBytes(std::vector<std::unique_ptr<std::uint8_t[]>> bytes)
{
    if (!m_blocks)
        m_blocks = std::make_unique<Blocks>();
    std::vector<std::unique_ptr<std::uint8_t[]>>& kept = m_blocks->kept;
    if (kept.empty())
        kept = std::move(bytes);
    else
        kept.insert(kept.end(), std::make_move_iterator(bytes.begin()),
                    std::make_move_iterator(bytes.end()));
}

// Hands out the next row of the blocks for the caller to fill and then place. One row at a time
// can be pending; a second call before the placing returns the same row, emptied.
StoredRow* MemoryTable::BlockRow()
{
    if (!m_blocks)
        m_blocks = std::make_unique<Blocks>();
    Blocks& b = *m_blocks;
    if (b.pending)
    {
        // Given before and not placed: emptied for its next use.
        StoredRow& row = b.rows.back()[b.given - 1];
        for (VariantHolder& v : row.values)
            b.Clear(v.Get());
        row.shape = nullptr;
        row.points.clear();
        row.byPoints = false;
        row.wkb.clear();
        row.hasExtent = false;
        row.partial = false;
        row.lazy = false;
        return &row;
    }
    // The last block is full, or there is none yet. For 20 rows a block of 8 and then one of 16
    // are made, which leaves 4 rows unused.
    if (b.rows.empty() || b.given == b.sizes.back())
    {
        const std::size_t count =
            b.rows.empty() ? Blocks::kFirstRows : std::min(Blocks::kMostRows, 2 * b.sizes.back());
        auto rows = std::make_unique<StoredRow[]>(count);
        auto values = std::make_unique<VariantHolder[]>(count * Slots());
        for (std::size_t i = 0; i < count; ++i)
        {
            // Row i owns the values from i * Slots() on: with 5 slots, row 3 has the values 15 to
            // 19 of the block.
            rows[i].values = StoredValues(values.get() + i * Slots(), Slots());
            rows[i].inBlock = true;
        }
        b.rows.push_back(std::move(rows));
        b.values.push_back(std::move(values));
        b.sizes.push_back(count);
        b.given = 0;
    }
    b.pending = true;
    // The increment leaves given one past the returned row, as the pending case above expects.
    return &b.rows.back()[b.given++];
}

// Returns uninitialised bytes that live as long as the table's blocks; there is no way to give a
// single piece back.
std::uint8_t* MemoryTable::BlockBytes(std::size_t size)
{
    if (!m_blocks)
        m_blocks = std::make_unique<Blocks>();
    Blocks& b = *m_blocks;
    // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
    const std::size_t room = (size + 7) & ~std::size_t{7}; // BSTRs' lengths stay aligned
    if (b.chunks.empty() || b.chunks.back().size - b.used < room)
    {
        // Chunks grow (a table of a few texts takes little); a large request has a chunk of its
        // own, and the chunk being filled stays.
        const std::size_t chunk =
            std::max(room, b.chunks.size() < 6 ? Blocks::kFirstChunk << b.chunks.size()
                                               : Blocks::kChunk);
        Blocks::Chunk c{std::make_unique_for_overwrite<std::uint8_t[]>(chunk), chunk};
        if (room > Blocks::kChunk / 4 && !b.chunks.empty())
        {
            // Inserted before the last chunk, because used counts the bytes of the last one; that
            // chunk goes on being filled.
            b.chunks.insert(b.chunks.end() - 1, std::move(c));
            return b.chunks[b.chunks.size() - 2].bytes.get();
        }
        b.chunks.push_back(std::move(c));
        b.used = 0;
    }
    std::uint8_t* at = b.chunks.back().bytes.get() + b.used;
    b.used += room;
    return at;
}

// The result looks like a BSTR but lies inside a chunk, so it must not be passed to SysFreeString;
// Blocks::Clear and the destructor handle it.
BSTR MemoryTable::BlockText(std::string_view utf8)
{
    // As NewBstr: ASCII widened as it is, the rest converted.
    std::u16string converted;
    // ASCII needs no conversion, and its length in UTF-16 units equals its length in bytes.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        converted = crt::Utf8ToUtf16(utf8);
    const std::size_t length = ascii ? utf8.size() : converted.size();
    // Keeps the byte length within the 32 bits of the prefix: twice 0x7FFFFFF0 still fits.
    if (length > 0x7FFFFFF0u)
        throw std::bad_alloc();
    // A BSTR: the byte length, the text, a NUL.
    std::uint8_t* block = BlockBytes(sizeof(std::uint32_t) + (length + 1) * sizeof(char16_t));
    // The prefix leaves out the NUL. For "abc" 4 + 4 * 2 = 12 bytes are asked for, 16 are taken,
    // and the prefix says 6.
    const auto bytes = static_cast<std::uint32_t>(length * sizeof(char16_t));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* text = reinterpret_cast<char16_t*>(block + sizeof(std::uint32_t));
    if (ascii)
        std::copy(utf8.begin(), utf8.end(), text);
    else
        std::copy(converted.begin(), converted.end(), text);
    text[length] = 0;
    return reinterpret_cast<BSTR>(text);
}

MemoryTable::~MemoryTable()
{
    // The rows' storage goes to the tables made alike (a bounded number of rows), so that a
    // table made again like this one allocates nothing for the rows it appends.
    constexpr std::size_t kMostSpare = 1u << 16;
    std::vector<std::unique_ptr<StoredRow>>& spare = m_shared->rows;
    for (auto& row : m_rows)
    {
        // Rows in blocks are not passed on, since their storage belongs to the block and goes with
        // this table.
        if (!row || row->inBlock || spare.size() >= kMostSpare)
            continue;
        // Spare rows are emptied first, so the pool does not keep this table's texts, blobs or
        // shapes alive.
        for (VariantHolder& v : row->values)
            ClearStored(v.Get());
        row->partial = false;
        row->shape = nullptr;
        row->points.clear();
        row->wkb.clear();
        row->byPoints = false;
        row->hasExtent = false;
        spare.emplace_back(row.release());
    }
    // The texts in the blocks go with them.
    if (m_blocks)
        for (std::size_t k = 0; k < m_blocks->rows.size(); ++k)
            for (std::size_t i = 0; i < m_blocks->sizes[k]; ++i)
                for (VariantHolder& v : m_blocks->rows[k][i].values)
                    if (v->vt == VT_BSTR && m_blocks->Holds(v->bstrVal))
                        v.Get()->vt = VT_EMPTY;
}

MemorySchema MemoryTable::Schema() const { return MemorySchema{m_fields, m_shared}; }

// Finds a row by id and makes it first if it is still unmade. Null means that the id is out of
// range or has no row. With complete false, a partial row is returned as it is, which is enough
// for its shape and extent.
StoredRow* MemoryTable::Row(std::int64_t oid, bool complete) const
{
    if (oid < 1 || oid > static_cast<std::int64_t>(m_rows.size()))
        return nullptr;
    const auto slot = static_cast<std::size_t>(oid - 1);
    StoredRow* row = Unmade(slot) ? Make(oid) : m_rows[slot].get();
    if (complete && row != nullptr && row->partial)
        Complete(oid, *row);
    return row;
}

// A reader of the stored row itself sees every value made.
const StoredRow* MemoryTable::FindAsRead(std::int64_t oid) const
{
    StoredRow* row = Row(oid, false);
    if (row != nullptr)
        MakeValues(*row, oid);
    return row;
}

// Differs from FindAsRead in completing a partial row first, so the caller sees a row with its
// deferred and lazy values filled.
const StoredRow* MemoryTable::Find(std::int64_t oid) const
{
    StoredRow* row = Row(oid, true);
    if (row != nullptr)
        MakeValues(*row, oid);
    return row;
}

const VARIANT&
MemoryTable::ValueOf(const StoredRow& row, std::int64_t oid, std::int32_t position) const
{
    // The values of a stored row are made on a read as its row is (Make).
    VARIANT& value = *const_cast<StoredRow&>(row).values[static_cast<std::size_t>(position)].Get();
    // In a lazy row VT_EMPTY marks a value not made yet; once it has another type it is not made
    // again. Position 0 is the object id and the shape is kept apart, so the maker is not asked
    // for either.
    if (row.lazy && value.vt == VT_EMPTY && position > 0 && position != ShapePosition())
        m_maker->MakeValue(const_cast<MemoryTable&>(*this), oid, position, value);
    return value;
}

void MemoryTable::MakeValues(const StoredRow& row, std::int64_t oid) const
{
    if (!row.lazy)
        return;
    for (std::int32_t p = 1; p < FieldCount(); ++p)
        ValueOf(row, oid, p);
    // Cleared after the loop: if a value fails to be made, the row stays lazy and a later read
    // takes up the values still empty.
    const_cast<StoredRow&>(row).lazy = false;
}

// ---- rows made when first asked for ---------------------------------------------------------

void MemoryTable::MakeRowsLater(std::int64_t last,
                                const std::vector<std::int64_t>* oids,
                                std::unique_ptr<RowMaker> maker)
{
    // The slots are laid out from scratch below, which would be wrong with rows already in them.
    if (m_rowCount > 0 || !maker)
        Fail(E_INVALIDARG, "rows of \"" + m_name + "\" can be kept only before its rows");
    const auto failId = [&](std::int64_t oid)
    {
        Fail(GDB_E_FAILED, "\"" + m_name + "\" has a row of object id " + std::to_string(oid) +
                               ", which is out of order or beyond 32 bits");
    };
    if (last < 0 || last > std::numeric_limits<std::int32_t>::max())
        failId(last);
    if (oids != nullptr)
    {
        // Starting at 0 makes ids below 1 fail the same test as ids that repeat or fall.
        std::int64_t before = 0;
        for (const std::int64_t oid : *oids)
        {
            if (oid <= before || oid > last)
                failId(oid);
            before = oid;
        }
        // The highest id must equal last, since last sets the number of slots. An empty list
        // therefore goes only with a last of 0.
        if (before != last)
            failId(last);
    }
    m_rows.resize(static_cast<std::size_t>(last));
    // For last 5 and the ids 1, 3, 5 the count is 3, so slots 0, 2 and 4 are marked unmade and ids
    // 2 and 4 have no row. Without a list, ids 1 to last all have one.
    const std::int64_t count = oids != nullptr ? static_cast<std::int64_t>(oids->size()) : last;
    // Rising ids as many as the last are every id up to it.
    const bool every = count == last;
    m_unmade.assign(static_cast<std::size_t>(last), every);
    if (!every)
        for (const std::int64_t oid : *oids)
            m_unmade[static_cast<std::size_t>(oid - 1)] = true;
    m_rowCount = static_cast<std::int32_t>(count);
    m_unmadeRows = count;
    // With no rows to make, the maker is dropped at once.
    if (m_unmadeRows > 0)
        m_maker = std::move(maker);
}

// Makes one unmade row and puts it into its slot. It is const because reads trigger it. The checks
// come before the slot is set, so a failure leaves the row unmade and its storage pending for the
// next BlockRow.
StoredRow* MemoryTable::Make(std::int64_t oid) const
{
    auto& table = const_cast<MemoryTable&>(*this);
    // A row the table deferred no values of any more is made whole.
    StoredRow* row = m_maker->Make(table, oid, !m_deferred);
    // The maker has to fill the row it got last from BlockRow; another pointer would put a row
    // into m_rows that the blocks do not count as given.
    if (!m_blocks || !m_blocks->pending || row != &m_blocks->rows.back()[m_blocks->given - 1])
        Fail(E_INVALIDARG, "\"" + m_name + "\" did not give the row made");
    CheckValueCount(*row);
    if (row->partial && !m_deferred)
        Fail(E_INVALIDARG, "\"" + m_name + "\" defers no values");
    if (!IsFeatureClass())
    {
        row->shape = nullptr;
        row->wkb.clear();
    }
    const auto slot = static_cast<std::size_t>(oid - 1);
    table.m_rows[slot].reset(row);
    m_blocks->pending = false;
    m_unmade[slot] = false;
    if (row->partial)
        ++m_partialRows;
    if (row->lazy)
        m_lazyRows = true;
    // That was the last unmade row. The maker goes too unless a row made was lazy, because ValueOf
    // still asks it for the values of such rows.
    if (--m_unmadeRows == 0)
    {
        if (!m_lazyRows)
            m_maker.reset();
        m_unmade = std::vector<bool>();
    }
    return row;
}

void MemoryTable::MakeRows() const
{
    // Make lowers m_unmadeRows, so the loop ends as soon as no unmade row is left.
    for (std::size_t slot = 0; m_unmadeRows > 0 && slot < m_rows.size(); ++slot)
        if (Unmade(slot))
            Make(static_cast<std::int64_t>(slot) + 1);
}

// ---- values read later ----------------------------------------------------------------------

namespace
{
// Rows completed one by one before the rest are completed at once: one read of every row costs
// about as much as this many reads of one.
constexpr std::int64_t kCompletedAlone = 256;
} // namespace

// Names the fields whose values the reader fills in later. It has to come before the first row,
// because partial rows are accepted only while there is a reader.
void MemoryTable::DeferValues(const std::vector<std::int32_t>& positions,
                              std::unique_ptr<DeferredValues> reader)
{
    if (m_rowCount > 0 || !reader)
        Fail(E_INVALIDARG, "values of \"" + m_name + "\" can be deferred only before its rows");
    m_deferredAt.assign(Slots(), false);
    for (const std::int32_t p : positions)
    {
        // The object id at position 0 and the shape cannot be deferred.
        if (p <= 0 || p >= FieldCount() || p == ShapePosition())
            Fail(E_INVALIDARG, "there is no value field " + std::to_string(p));
        m_deferredAt[static_cast<std::size_t>(p)] = true;
    }
    m_deferred = std::move(reader);
}

// Looks at rows already in their slots and, unlike Row, makes none; an unmade row gives null, as a
// complete one does.
StoredRow* MemoryTable::PartialRow(std::int64_t oid) noexcept
{
    if (oid < 1 || oid > static_cast<std::int64_t>(m_rows.size()))
        return nullptr;
    StoredRow* row = m_rows[static_cast<std::size_t>(oid - 1)].get();
    return row != nullptr && row->partial ? row : nullptr;
}

void MemoryTable::Completed(StoredRow& row) noexcept
{
    // Testing the flag first keeps m_partialRows right when a row is reported as completed twice.
    if (!row.partial)
        return;
    row.partial = false;
    --m_partialRows;
}

void MemoryTable::Complete(std::int64_t oid, StoredRow& row) const
{
    // The first 256 rows are completed singly; the next request reads the rest in one go.
    if (m_completedAlone >= kCompletedAlone)
    {
        CompleteRows();
        return;
    }
    auto& table = const_cast<MemoryTable&>(*this);
    m_deferred->Complete(table, oid, row);
    // Marked after the reader has returned, so a failed read leaves the row partial and it can be
    // asked for again.
    table.Completed(row);
    ++m_completedAlone;
    // No partial row is left, so the reader is let go. Rows still unmade are then made whole,
    // since Make passes on that nothing is deferred.
    if (m_partialRows == 0)
    {
        m_deferred.reset();
        m_deferredAt.clear();
    }
}

// Completes the partial rows among ids[from] and the ids after it in one read, ahead of a cursor
// that is about to reach them.
void MemoryTable::CompleteAhead(const std::vector<std::int64_t>& ids, std::size_t from) const
{
    if (!m_deferred || from >= ids.size())
        return;
    auto& table = const_cast<MemoryTable&>(*this);
    // Nothing is done unless the row reached now is partial, so a cursor that moves over rows
    // completed earlier does not scan the remaining ids at each step.
    if (table.PartialRow(ids[from]) == nullptr)
        return;
    std::vector<std::int64_t> partial;
    for (std::size_t k = from; k < ids.size(); ++k)
        if (table.PartialRow(ids[k]) != nullptr)
            partial.push_back(ids[k]);
    // One row alone is completed as Find completes it.
    if (partial.size() < 2)
        return;
    m_deferred->CompleteSome(table, partial);
    if (m_partialRows == 0)
    {
        m_deferred.reset();
        m_deferredAt.clear();
    }
}

void MemoryTable::CompleteRows() const
{
    if (!m_deferred)
        return;
    if (m_partialRows > 0)
        m_deferred->CompleteAll(const_cast<MemoryTable&>(*this));
    // Rows still partial after a read of all of them were not found by the reader. The call fails
    // and the reader is kept.
    if (m_partialRows > 0)
        Fail(GDB_E_FAILED, "rows of \"" + m_name + "\" are no longer in its file");
    m_deferred.reset();
    m_deferredAt.clear();
}

void MemoryTable::CheckWritable() const
{
    if (m_readOnly)
        Fail(GDB_E_FAILED, "\"" + m_name + "\" is read from a file that is open for reading only");
}

// Goes through Find, so on return the row is in its slot, completed and with its values made;
// callers may then index m_rows directly.
void MemoryTable::CheckFound(std::int64_t oid) const
{
    if (Find(oid) == nullptr)
        Fail(GDB_E_ROW_NOT_FOUND, "\"" + m_name + "\" has no row " + std::to_string(oid));
}

// Ids come from the number of slots, deleted rows included, so the slots are counted here and not
// the rows.
void MemoryTable::CheckRoom() const
{
    if (m_rows.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        Fail(GDB_E_FAILED, "object ids beyond 32 bits are not supported");
}

void MemoryTable::CheckValueCount(const StoredRow& row) const
{
    if (row.values.size() != Slots())
        Fail(E_INVALIDARG, "the row has " + std::to_string(row.values.size()) + " values; \"" +
                               m_name + "\" has " + std::to_string(Slots()) + " fields");
}

// The row remembers its place in the list, which lets DoneReading remove it without a search.
void MemoryTable::Reading(MemoryRow* row)
{
    row->m_readerSlot = m_readers.size();
    m_readers.push_back(row);
}

void MemoryTable::DoneReading(MemoryRow* row) noexcept
{
    const std::size_t slot = row->m_readerSlot;
    // The last reader fills the gap. If the first of A, B, C leaves, C moves to slot 0 and is told
    // so, and then the end is dropped. For the last reader itself this assigns it to itself.
    m_readers[slot] = m_readers.back();
    m_readers[slot]->m_readerSlot = slot;
    m_readers.pop_back();
}

// CopyStored takes a reader off the list once its copy is done, which is what ends the loop.
void MemoryTable::CopyForReaders()
{
    // Each reader copies its values; should a copy fail, the readers left keep reading in place
    // and the write does not happen.
    while (!m_readers.empty())
        m_readers.back()->CopyStored();
}

void MemoryTable::UpdateValue(std::int64_t oid, std::int32_t position, const VARIANT& value)
{
    CheckWritable();
    CheckFound(oid);
    if (position < 0 || position >= FieldCount() || position == ShapePosition())
        Fail(E_INVALIDARG, "there is no value field " + std::to_string(position));
    // Reading rows still point at the value about to change, so they take their copies first.
    CopyForReaders();
    Replace(position, value,
            m_rows[static_cast<std::size_t>(oid - 1)]->values[static_cast<std::size_t>(position)]);
}

// ---- values -------------------------------------------------------------------------------------

void MemoryTable::Convert(std::int32_t position, const VARIANT& value, VARIANT* stored) const
{
    // Clears the target before value is read, so the two must not be the same VARIANT; Replace
    // converts into a holder of its own for that reason.
    ClearStored(stored);
    CheckedValue checked = CheckValue(position, value);
    if (checked.null)
    {
        // Null is stored as VT_NULL and not left as VT_EMPTY, which in a lazy row means a value
        // still to be made.
        stored->vt = VT_NULL;
        return;
    }
    if (PutNumber(FieldType(position), checked.number, stored))
        return;
    switch (FieldType(position))
    {
    case kFieldString:
        // Stored as UTF-8 in a file: what a reader gets back is the text after that round trip.
        stored->bstrVal = NewBstr(std::string_view(checked.text));
        stored->vt = VT_BSTR;
        break;
    case kFieldDate:
    {
        // Dates are kept to the millisecond, as a file keeps them.
        CivilTime t = OleDateToCivil(checked.number);
        // For example, 12.34567 seconds become 12345.67, are rounded to 12346 and kept as 12.346.
        t.second = std::round(static_cast<float>(t.second) * 1000.0) / 1000.0;
        stored->vt = VT_DATE;
        stored->date = OleDateFromCivil(t);
        break;
    }
    default: // a blob
        PutBlob(checked.bytes.data(), checked.bytes.size(), stored);
        break;
    }
}

// Converts into a separate holder and then swaps, so a value that does not fit leaves the kept one
// untouched. The old value is released with the holder.
void MemoryTable::Replace(std::int32_t position, const VARIANT& value, VariantHolder& kept) const
{
    VariantHolder converted;
    Convert(position, value, converted.Get());
    std::swap(*kept.Get(), *converted.Get());
}

// Writes over value without releasing it, so the caller must pass one that owns nothing. The
// result is a copy of its own: a text in the blocks comes out as an ordinary BSTR.
void MemoryTable::Read(const VARIANT& stored, VARIANT* value)
{
    VariantInit(value);
    if (stored.vt == VT_EMPTY)
    {
        value->vt = VT_NULL;
        return;
    }
    if (stored.vt == VT_UNKNOWN)
    {
        // A blob: every read hands out a stream of its own.
        auto stream = MakeObject<MemoryBlobStream>();
        ComPtr<IMemoryBlobStream> source;
        if (stored.punkVal != nullptr &&
            SUCCEEDED(stored.punkVal->QueryInterface(IidOf<IMemoryBlobStream>(), source.PutVoid())))
            stream->bytes = static_cast<MemoryBlobStream*>(source.Get())->bytes;
        value->vt = VT_UNKNOWN;
        value->punkVal = static_cast<IMemoryBlobStream*>(stream.Detach());
        return;
    }
    if (FAILED(VariantCopy(value, &stored)))
        throw std::bad_alloc();
}

// Makes the object a row will keep from a caller's shape. The reference and awareness are set on
// the stored object, and null stays null.
ComPtr<IGeometry> MemoryTable::StoredShape(IGeometry* shape) const
{
    if (shape == nullptr)
        return nullptr;
    std::int32_t type = 0;
    ComPtr<IGeometry> stored = ShapeToStore(shape, true, type);
    if (type == kGeometryPath || type == kGeometryRing)
    {
        // A lone path or ring is stored as the polyline or polygon of that one part (of the
        // vertices its copy holds).
        std::vector<WKSPoint> points;
        if (detail::ShapeHolder* holder = detail::AsShapeHolder(stored.Get()))
            for (const Vertex& v : holder->HeldShape().vertices)
                points.push_back(WKSPoint{v.x, v.y});
        stored = OnePartShape(points, nullptr, "the shape cannot be copied");
    }
    stored->putref_SpatialReference(m_reference.Get());
    GiveAwareness(stored.Get());
    return stored;
}

// Builds a geometry of the table's shape type with one part; without points that part is empty.
ComPtr<IGeometry> MemoryTable::OnePartShape(const std::vector<WKSPoint>& points,
                                            ISpatialReference* reference,
                                            const char* failure) const
{
    std::vector<std::vector<Vertex>> parts(1);
    parts[0].reserve(points.size());
    for (const WKSPoint& p : points)
        parts[0].push_back(Vertex{p.X, p.Y});
    ComPtr<IGeometry> shape;
    if (FAILED(BuildGeometry(m_shapeType, parts, false, false, reference, shape.Put())))
        Fail(E_FAIL, failure);
    return shape;
}

// A negative oid appends and returns the new id; another one replaces that whole row and returns
// the same id. The new row is built completely first, so a failed copy changes nothing in the
// table.
std::int64_t
MemoryTable::Write(std::int64_t oid, const std::vector<VariantHolder>& values, IGeometry* shape)
{
    CheckWritable();
    auto row = std::make_unique<StoredRow>(Slots());
    // Extra values are ignored, and slots beyond the given values keep what a new row holds.
    for (std::size_t i = 0; i < values.size() && i < Slots(); ++i)
        if (FAILED(VariantCopy(row->values[i].Get(), &*values[i])))
            throw std::bad_alloc();
    if (IsFeatureClass() && shape != nullptr)
    {
        // The shape is one StoredShape made, or one stored before: nobody else changes it.
        row->shape = shape;
        row->TakeExtentOf(shape);
    }
    if (oid < 0)
    {
        CheckRoom();
        m_rows.emplace_back(row.release());
        ++m_rowCount;
        // The id is the number of slots after the append: with 7 slots the new row gets id 8.
        // Deleted rows keep their slots, so their ids are not given out again.
        return static_cast<std::int64_t>(m_rows.size());
    }
    CheckFound(oid);
    // Readers may point into the old row, which the reset below gives up.
    CopyForReaders();
    m_rows[static_cast<std::size_t>(oid - 1)].reset(row.release());
    return oid;
}

// Takes a row from the pool filled by tables already destroyed, which saves its allocation. Pooled
// rows with another number of slots are dropped on the way.
std::unique_ptr<StoredRow> MemoryTable::NewRow()
{
    std::vector<std::unique_ptr<StoredRow>>& spare = m_shared->rows;
    while (!spare.empty())
    {
        std::unique_ptr<StoredRow> row = std::move(spare.back());
        spare.pop_back();
        if (row->values.size() == Slots())
            return row;
    }
    return std::make_unique<StoredRow>(Slots());
}

// Takes over a row filled by the caller, usually one from NewRow, and works out its extent from
// its points. The shape object is not built here; ShapeOf does that on the first request.
std::int64_t MemoryTable::AppendRow(std::unique_ptr<StoredRow> row, bool withShape)
{
    CheckWritable();
    CheckRoom();
    CheckValueCount(*row);
    if (m_rows.empty())
        m_rows.reserve(m_shared->rows.size() + 1); // as many rows as the last table made alike
    row->shape = nullptr;
    row->byPoints = IsFeatureClass() && withShape;
    // A shape without points is still a shape, but it has no extent, and window filters pass it
    // over.
    row->hasExtent = row->byPoints && !row->points.empty();
    if (!row->byPoints)
        row->points.clear();
    if (row->hasExtent)
    {
        // Starts from the first point, so no artificial limits are needed: (1,5) and (3,2) give x
        // 1 to 3 and y 2 to 5.
        row->xmin = row->xmax = row->points.front().X;
        row->ymin = row->ymax = row->points.front().Y;
        for (const WKSPoint& p : row->points)
        {
            row->xmin = std::min(row->xmin, p.X);
            row->ymin = std::min(row->ymin, p.Y);
            row->xmax = std::max(row->xmax, p.X);
            row->ymax = std::max(row->ymax, p.Y);
        }
    }
    m_rows.emplace_back(row.release());
    ++m_rowCount;
    return static_cast<std::int64_t>(m_rows.size());
}

void MemoryTable::PlaceRow(std::int64_t oid, std::unique_ptr<StoredRow> row)
{
    // Place checks the row and extends m_rows so that back() is its slot. Ownership passes only
    // afterwards, so after a failure the caller's pointer still frees the row.
    Place(oid, row.get());
    m_rows.back().reset(row.release());
}

void MemoryTable::PlaceRow(std::int64_t oid, StoredRow* row)
{
    // Accepts just the row that BlockRow handed out last and that is still pending.
    if (!m_blocks || !m_blocks->pending || row != &m_blocks->rows.back()[m_blocks->given - 1])
        Fail(E_INVALIDARG, "\"" + m_name + "\" did not give the row placed");
    Place(oid, row);
    m_rows.back().reset(row);
    m_blocks->pending = false;
}

void MemoryTable::Place(std::int64_t oid, StoredRow* row)
{
    // Rows must come in rising id order, since an id at or below the number of slots would fall on
    // a slot laid out before.
    if (oid <= static_cast<std::int64_t>(m_rows.size()) ||
        oid > std::numeric_limits<std::int32_t>::max())
        Fail(GDB_E_FAILED, "\"" + m_name + "\" has a row of object id " + std::to_string(oid) +
                               ", which is out of order or beyond 32 bits");
    CheckValueCount(*row);
    if (row->partial && !m_deferred)
        Fail(E_INVALIDARG, "\"" + m_name + "\" defers no values");
    // A shape made already from the row's WKB (ShapeOf, which gave the WKB back) stays.
    if (!IsFeatureClass() || !row->wkb.empty())
        row->shape = nullptr;
    // A row placed this way has its shape as WKB or already made, not as points.
    row->byPoints = false;
    row->points.clear();
    if (!IsFeatureClass())
        row->wkb.clear();
    if (row->partial)
        ++m_partialRows;
    // Ids that were skipped get empty slots: with 3 slots and oid 6, slots 3 and 4 stay empty and
    // slot 5 is for this row.
    m_rows.resize(static_cast<std::size_t>(oid));
    ++m_rowCount;
}

// Keeps one note for each field, that of the lowest object id, which is enough for
// FindUnreadableNumber.
void MemoryTable::NoteUnreadableNumber(std::int32_t position, std::int64_t oid, std::string why)
{
    // Rows completed one by one note theirs out of id order.
    for (NotedNumber& n : m_unreadable)
        if (n.position == position)
        {
            if (oid < n.oid)
            {
                n.oid = oid;
                n.why = std::move(why);
            }
            return;
        }
    m_unreadable.push_back({position, oid, std::move(why)});
}

// Null for fields means all fields. Notes arise while rows are made or completed, so that work is
// done first for the rows and fields asked about; otherwise a note could be missed.
std::optional<UnreadableNumber>
MemoryTable::FindUnreadableNumber(const std::vector<std::string>* fields)
{
    // Rows not made yet note theirs when they are made: those that may hold such a number among
    // the fields are made now.
    if (m_unmadeRows > 0)
    {
        std::vector<std::int32_t> numbers;
        for (std::int32_t p = 1; p < FieldCount(); ++p)
            if (IsNumberType(FieldType(p)) &&
                (fields == nullptr ||
                 std::any_of(fields->begin(), fields->end(), [&](const std::string& f)
                             { return EqualNoCase(f, FieldName(p)); })))
                numbers.push_back(p);
        // The maker can rule a row out without making it, and without a number field among those
        // asked for the loop does not run.
        for (std::size_t slot = 0; !numbers.empty() && slot < m_rows.size(); ++slot)
            if (Unmade(slot) &&
                !m_maker->NotesNoNumber(static_cast<std::int64_t>(slot) + 1, numbers))
                Make(static_cast<std::int64_t>(slot) + 1);
    }
    // Numbers of deferred positions are noted as their rows are completed.
    if (m_deferred)
        for (std::int32_t p = 0; p < FieldCount(); ++p)
            if (!ReadsAt(p) &&
                (fields == nullptr ||
                 std::any_of(fields->begin(), fields->end(),
                             [&](const std::string& f) { return EqualNoCase(f, FieldName(p)); })))
            {
                // One call completes the deferred values of the whole table, so the first matching
                // field settles it.
                CompleteRows();
                break;
            }
    // The first row among the fields' first ones; of that row, the first field.
    const NotedNumber* first = nullptr;
    std::string firstName;
    for (const NotedNumber& n : m_unreadable)
    {
        const std::string& name = FieldName(n.position);
        if (fields != nullptr &&
            std::none_of(fields->begin(), fields->end(),
                         [&](const std::string& f) { return EqualNoCase(f, name); }))
            continue;
        // If field 2 is noted at row 9 and field 4 at row 3, the answer is row 3, field 4; the
        // position decides only between notes of the same row.
        if (first == nullptr || n.oid < first->oid ||
            (n.oid == first->oid && n.position < first->position))
        {
            first = &n;
            firstName = name;
        }
    }
    if (first == nullptr)
        return std::nullopt;
    return UnreadableNumber{first->oid, firstName, first->why};
}

void MemoryTable::CheckStoredShape(HRESULT read) const
{
    if (FAILED(read))
        Fail(read, "a stored shape of \"" + m_name +
                       "\" is not a point, multipoint, polyline or polygon");
}

// Builds the shape on first use and keeps it in the row, which is why it works on a const row. The
// pointer returned belongs to the row; a caller that outlives the row must take its own reference.
IGeometry* MemoryTable::ShapeOf(const StoredRow& row) const
{
    if (!row.wkb.empty() && !row.shape)
    {
        ComPtr<IGeometry> shape;
        CheckStoredShape(
            GeometryFromWkb(row.wkb.data(), row.wkb.size(), m_reference.Get(), shape.Put()));
        GiveAwareness(shape.Get());
        row.shape = std::move(shape);
        // The bytes go once the shape holds the same content. A failure above leaves them in
        // place, and no shape is cached.
        row.wkb.Release();
    }
    if (row.byPoints && !row.shape)
    {
        row.shape = OnePartShape(row.points, m_reference.Get(), "the stored shape cannot be made");
        GiveAwareness(row.shape.Get());
    }
    return row.shape.Get();
}

// Copies out the vertices. While a row still has its WKB they are decoded directly, without
// building a geometry object or keeping one.
bool MemoryTable::StoredVertices(const StoredRow& row, detail::Shape& shape) const
{
    if (!row.wkb.empty() && !row.shape)
    {
        CheckStoredShape(detail::ReadWkbShape(row.wkb.data(), row.wkb.size(), shape));
        return true;
    }
    detail::ShapeHolder* holder = detail::AsShapeHolder(ShapeOf(row));
    if (holder == nullptr)
        return false;
    shape = holder->HeldShape();
    return true;
}

// Hands out a copy, so what the caller does to it does not reach the stored shape.
ComPtr<IGeometry> MemoryTable::ShapeCopyOf(std::int32_t oid)
{
    const StoredRow* row = Row(oid, false); // the shape is read with every row
    if (row == nullptr)
        FailNotFound(oid, "feature ");
    return CopyOfShape(ShapeOf(*row), E_FAIL, "the stored shape cannot be copied");
}

void MemoryTable::Remove(std::int64_t oid)
{
    CheckWritable();
    CheckFound(oid);
    CopyForReaders();
    // The slot is emptied, not erased, so the ids of the rows after it do not shift.
    m_rows[static_cast<std::size_t>(oid - 1)].reset();
    --m_rowCount;
}

// ---- selecting ----------------------------------------------------------------------------------

FilterValue MemoryTable::FilterValueOf(const StoredRow& row, std::int64_t oid, int position) const
{
    // The object id is taken from the slot's id and not from a stored value.
    if (position == 0)
        return FilterValue::Of(static_cast<double>(oid));
    // Stored values are numbers, dates, texts, blobs or nulls.
    const VARIANT& v = ValueOf(row, oid, position);
    if (v.vt == VT_BSTR)
        return FilterValue::Of(BstrToUtf8(v.bstrVal));
    double number = 0.0;
    // What has no numeric reading, such as null, enters the comparison as null.
    return VariantToNumber(v, number) ? FilterValue::Of(number) : FilterValue::Null();
}

std::vector<std::int64_t> MemoryTable::SelectIds(IQueryFilter* filter)
{
    const FilterParts parts = ReadFilterParts(filter);
    if (parts.emptyWindow)
        return {};
    auto meets = [&](const StoredRow& row)
    {
        // Cheap test on the envelopes first. The comparisons are strict, so an envelope that just
        // touches the window goes on.
        if (!row.hasExtent || row.xmax < parts.xmin || row.xmin > parts.xmax ||
            row.ymax < parts.ymin || row.ymin > parts.ymax)
            return false;
        if (m_shapeType == kGeometryPolygon)
            return true; // polygons: by their envelope
        if (m_shapeType == kGeometryPoint)
            return true; // a point is its envelope
        // Multipoints by their points, polylines by their parts' segments (a part of one vertex
        // by that vertex).
        detail::Shape appended; // the vertices of a row appended by them
        // Points at the collected vertices or at those of the stored shape, which spares a copy of
        // the latter.
        const detail::Shape* shape = &appended;
        if (row.byPoints)
        {
            for (const WKSPoint& p : row.points)
                appended.vertices.push_back(Vertex{p.X, p.Y});
            appended.partStarts.assign(row.points.empty() ? 0 : 1, 0);
        }
        else if (detail::ShapeHolder* holder = detail::AsShapeHolder(ShapeOf(row)))
            shape = &holder->HeldShape();
        const auto inside = [&](const Vertex& v) {
            return v.x >= parts.xmin && v.x <= parts.xmax && v.y >= parts.ymin && v.y <= parts.ymax;
        };
        if (m_shapeType != kGeometryPolyline)
            return std::any_of(shape->vertices.begin(), shape->vertices.end(), inside);
        for (std::size_t k = 0; k < shape->PartCount(); ++k)
        {
            const std::size_t begin = shape->PartBegin(k), end = shape->PartEnd(k);
            if (end - begin == 1 && inside(shape->vertices[begin]))
                return true;
            // Starts at the second vertex, as each step tests the segment from the vertex before
            // it. A line that crosses the window with no vertex inside is found this way.
            for (std::size_t i = begin + 1; i < end; ++i)
                if (SegmentMeets(shape->vertices[i - 1], shape->vertices[i], parts.xmin, parts.ymin,
                                 parts.xmax, parts.ymax))
                    return true;
        }
        return false;
    };
    FilterHits hits(parts);
    auto consider = [&](std::int64_t oid)
    {
        // A partial row is completed only when the where clause or the order reads a value.
        const StoredRow* row = Row(oid, false);
        // The window is tested before the where clause, so rows outside it have no values read or
        // completed.
        if (row != nullptr && (!parts.spatial || meets(*row)))
            hits.Consider(oid,
                          [&](int p)
                          {
                              if (p > 0 && row->partial)
                                  Row(oid, true);
                              // Row completes the same object in place, so the pointer taken above
                              // now sees the filled values.
                              return FilterValueOf(*row, oid, p);
                          });
    };
    // When the where clause narrows the object ids down, just those are looked at; ids without a
    // row drop out in consider. Otherwise the slots are walked in id order.
    if (const auto candidates = parts.where.CandidateIds(0))
    {
        for (std::int64_t id : *candidates)
            consider(id);
    }
    else
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i] || Unmade(i))
                consider(static_cast<std::int64_t>(i) + 1);
    return hits.Ids(true);
}

// ---- storage ------------------------------------------------------------------------------------

ComPtr<TableRow> MemoryTable::RowObject(std::int64_t oid, bool buffer)
{
    // A negative oid asks for a new row that is not stored yet, so nothing is looked up for it.
    if (oid >= 0 && Row(oid, true) == nullptr)
        return nullptr;
    return ComPtr<TableRow>(MakeObject<MemoryRow>(ComPtr<MemoryTable>(this), oid, buffer).Get());
}

void MemoryTable::CreateIndex(const std::string& name,
                              bool unique,
                              const std::vector<std::int32_t>& positions)
{
    // Index names differ by more than case, so "Idx" and "IDX" collide.
    for (const IndexEntry& existing : m_indexes)
        if (EqualNoCase(existing.name, name))
            Fail(GDB_E_FAILED, "the index \"" + name + "\" cannot be created");
    m_indexes.push_back({name, unique, positions});
}

std::vector<IndexEntry> MemoryTable::StoredIndexes()
{
    std::vector<IndexEntry> sorted = m_indexes;
    std::sort(sorted.begin(), sorted.end(),
              [](const IndexEntry& a, const IndexEntry& b) { return a.name < b.name; });
    return sorted;
}

bool MemoryTable::StoredExtent(double& xmin, double& ymin, double& xmax, double& ymax)
{
    // The extent of an unmade row is not known, so rows still unmade are made first. Partial rows
    // need no completing for this.
    MakeRows();
    bool any = false;
    for (const auto& row : m_rows)
    {
        if (!row || !row->hasExtent)
            continue;
        // The first row with an extent sets the four values and later ones widen them; without
        // such a row the arguments stay untouched and the answer is false.
        xmin = any ? std::min(xmin, row->xmin) : row->xmin;
        ymin = any ? std::min(ymin, row->ymin) : row->ymin;
        xmax = any ? std::max(xmax, row->xmax) : row->xmax;
        ymax = any ? std::max(ymax, row->ymax) : row->ymax;
        any = true;
    }
    return any;
}

// ---- rows ---------------------------------------------------------------------------------------

MemoryRow::MemoryRow(ComPtr<MemoryTable> table, std::int64_t oid, bool buffer)
    : TableRow(table.Get(), buffer), m_oid(-1)
{
    // A new row owns empty values from the start. A stored one is read in place, and its own
    // values are not allocated until CopyStored needs them.
    if (oid < 0)
        m_values = std::vector<VariantHolder>(static_cast<std::size_t>(Table()->FieldCount()));
    else
        Load(oid);
}

MemoryRow::~MemoryRow()
{
    // Otherwise the table's list would keep a pointer to a destroyed row and the next write would
    // call it.
    if (m_inPlace != nullptr)
        Table()->DoneReading(this);
}

void MemoryRow::Load(std::int64_t oid)
{
    // The stored row is found first: completing it may fail, and the row then stays as it was.
    const StoredRow* stored = Table()->Row(oid, true);
    m_oid = oid;
    m_shapeLoaded = false;
    m_shape = nullptr;
    m_storedShape = nullptr;
    m_storedShapeRead = false;
    // The holders are emptied but the vector keeps its size, so a recycled row does not allocate
    // it again.
    for (VariantHolder& v : m_values)
        ClearStored(v.Get());
    // The values are read where the table keeps them until this row or the table writes.
    if (m_inPlace == nullptr)
        Table()->Reading(this);
    // A recycled row that was still reading in place is in the list already and just changes the
    // row it points to.
    m_inPlace = stored;
}

// Fetches the shape once. The flag tells a row without a shape from one not asked yet, and the
// reference held here keeps the shape alive when the table replaces the row.
IGeometry* MemoryRow::StoredShape() const
{
    if (!m_storedShapeRead)
    {
        if (m_inPlace != nullptr)
            m_storedShape = Table()->ShapeOf(*m_inPlace);
        m_storedShapeRead = true;
    }
    return m_storedShape.Get();
}

void MemoryRow::CopyStored()
{
    if (m_inPlace == nullptr)
        return;
    StoredShape(); // the shape of the load, before the table changes it
    // Lazy values are made before the copy, or they would be copied as null.
    Table()->MakeValues(*m_inPlace, m_oid);
    if (m_values.empty())
        m_values = std::vector<VariantHolder>(m_inPlace->values.size());
    for (std::size_t i = 0; i < m_values.size(); ++i)
    {
        ClearStored(m_values[i].Get());
        MemoryTable::Read(*m_inPlace->values[i], m_values[i].Get());
    }
    // Leaves the list after the last value is copied; if a copy fails, the row still reads in
    // place and is still listed.
    Table()->DoneReading(this);
    m_inPlace = nullptr;
}

// More than a getter: it ends the reading in place, and from here on the row no longer follows the
// table.
const std::vector<VariantHolder>& MemoryRow::Values()
{
    CopyStored();
    return m_values;
}

void MemoryRow::ReadValue(std::int32_t index, VARIANT* value) const
{
    MemoryTable::Read(m_inPlace != nullptr ? Table()->ValueOf(*m_inPlace, m_oid, index)
                                           : *m_values[static_cast<std::size_t>(index)],
                      value);
}

// Gives the text without copying it. The pointer belongs to the table or to this row and holds
// until either changes the value. False means that the value is not a text and must be read
// another way; a null is true with a null pointer.
bool MemoryRow::ReadText(std::int32_t index, const char16_t*& text) const
{
    const VARIANT& stored = m_inPlace != nullptr ? Table()->ValueOf(*m_inPlace, m_oid, index)
                                                 : *m_values[static_cast<std::size_t>(index)];
    // Read as MemoryTable::Read copies it: a stored empty value reads as VT_NULL.
    if (stored.vt == VT_EMPTY || stored.vt == VT_NULL)
    {
        text = nullptr;
        return true;
    }
    if (stored.vt != VT_BSTR)
        return false;
    text = stored.bstrVal;
    return true;
}

void MemoryRow::WriteValue(std::int32_t index, const VARIANT& value)
{
    // Brings the row's own copy into being, so the write goes there and the table stays unchanged
    // until StoreRow.
    Values();
    Table()->Replace(index, value, m_values[static_cast<std::size_t>(index)]);
}

ComPtr<IGeometry> MemoryRow::ReadShape()
{
    return CopyOfShape(StoredShape(), E_FAIL, "the stored shape cannot be copied");
}

// The vertices belong to the shape this row holds; they are good until the row is loaded again,
// stored with a new shape or destroyed. Null when the shape offers no vertices.
const detail::Shape* MemoryRow::ReadLine() const
{
    // The stored shape is never changed: a write stores a new one (StoreRow).
    detail::ShapeHolder* held = detail::AsShapeHolder(StoredShape());
    return held != nullptr ? &held->HeldShape() : nullptr;
}

ComPtr<IGeometry> MemoryRow::ShapeToWrite()
{
    // A shape that was loaded into the row may have been changed, so it is copied for storing.
    // Otherwise the stored object itself is passed on and shared.
    return m_shapeLoaded ? Table()->StoredShape(m_shape.Get()) : ComPtr<IGeometry>(StoredShape());
}

void MemoryRow::StoreRow(bool shapePut)
{
    // Takes the row's own copy before the write, which also removes it from the readers that Write
    // makes copy.
    Values();
    // For a new row m_oid is -1, so Write appends, and the id returned ties this object to the
    // stored row; a second call then updates it.
    m_oid = Table()->Write(m_oid, m_values, ShapeToWrite().Get());
    if (shapePut)
    {
        // After a shape was put, the row reads back the one the table stored, not the caller's
        // object.
        m_storedShape = Table()->ShapeOf(*Table()->Find(m_oid));
        m_storedShapeRead = true;
        m_shapeLoaded = false;
        m_shape = nullptr;
    }
}

// ---- rows for the cursors -----------------------------------------------------------------------

namespace
{
// Each row read from the stored one when the cursor reaches it; rows deleted since the cursor was
// made are passed over (RowObject answers none for them). The first partial row reached completes
// the partial rows after it with it.
class MemoryRowReader final : public RowReader
{
  public:
    MemoryRowReader(ComPtr<MemoryTable> table, std::vector<std::int64_t> ids)
        : RowReader(std::move(ids)), m_table(std::move(table))
    {
    }

  protected:
    ComPtr<TableRow> ReadAt(std::size_t at, TableRow* recycled) override
    {
        const std::int64_t id = Ids()[at];
        m_table->CompleteAhead(Ids(), at);
        // Without a row to reuse, or when the row has been deleted, RowObject decides, and it
        // answers null for a deleted one. Load needs a row that exists.
        if (recycled == nullptr || !m_table->HoldsRow(id))
            return m_table->RowObject(id, false);
        // The cast holds because the rows this reader hands out come from RowObject, which makes
        // MemoryRow objects.
        static_cast<MemoryRow*>(recycled)->Load(id);
        return ComPtr<TableRow>(recycled);
    }

  private:
    // Keeps the table alive for as long as the cursor reads from it.
    ComPtr<MemoryTable> m_table;
};
} // namespace

std::unique_ptr<RowReader> MemoryTable::ReadRows(std::vector<std::int64_t> ids)
{
    return std::make_unique<MemoryRowReader>(ComPtr<MemoryTable>(this), std::move(ids));
}

std::int64_t MemoryTable::InsertBuffer(IRowBuffer* buffer)
{
    auto* own = dynamic_cast<MemoryRow*>(buffer);
    // A row made for this table already has its values converted to the field types, so they are
    // stored without another check. Write copies them, and the buffer can be filled and inserted
    // again.
    if (own != nullptr && own->Of(this))
        return Write(-1, own->Values(), own->ShapeToWrite().Get());
    // A buffer of another kind: its values by position.
    std::vector<VariantHolder> values(static_cast<std::size_t>(FieldCount()));
    ComPtr<IGeometry> shape;
    ReadForeignBuffer(
        buffer,
        [&](std::int32_t i, const VARIANT& v)
        { Convert(i, v, values[static_cast<std::size_t>(i)].Get()); },
        [&](IGeometry* g) { shape = StoredShape(g); });
    // Values the buffer did not supply stay empty and are read back as null.
    return Write(-1, values, shape.Get());
}
} // namespace rovadel::host::gdb
