/*
 * Reads tables straight from the pages of a SQLite database file and refuses what it does not
 * handle. Open checks the file's header; the walks then go down a table's b-tree from its root
 * page to the leaves and give each row's payload to a callback, while FindRow goes down to one
 * rowid. Record splits a payload into values, and ReadCreateTable reads the columns from the
 * table's SQL, which StoredColumnValue needs to make a stored value the column's. Page buffers are
 * shared members, so a payload lasts only for its callback unless its pages are kept.
 */
#include "SqlitePages.h"
#include "SqliteKeywords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace rovadel::host::gdb
{
namespace
{
// SQLite keeps a cursor at most this deep.
constexpr int kMostDepth = 19;

// The file format puts the high byte first: 0x10 0x00 is 4096.
std::uint32_t Get2(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Get4(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A varint of the file format at p, before end; the bytes it takes (0 when it runs past end).
std::size_t GetVarint(const std::uint8_t* p, const std::uint8_t* end, std::uint64_t& value)
{
    if (p < end && *p < 0x80) // most take one byte
    {
        value = *p;
        return 1;
    }
    if (p + 1 < end && p[1] < 0x80) // a payload's size of a few hundred bytes, a rowid below 16384
    {
        // 0x82 0x2c is 2 * 128 + 44 = 300.
        value = (std::uint64_t{p[0] & 0x7fu} << 7) | p[1];
        return 2;
    }
    // The general form: seven bits from each byte, high ones first, for as long as the top bit is
    // set. A ninth byte gives all of its eight bits, which makes 64. 0x81 0x80 0x00 goes from 1 to
    // 128 to 16384.
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 9; ++i)
    {
        if (p + i >= end)
            return 0;
        if (i == 8)
        {
            value = (v << 8) | p[i];
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if ((p[i] & 0x80) == 0)
        {
            value = v;
            return i + 1;
        }
    }
    return 0;
}
} // namespace

namespace
{
// The bytes of the value of each serial type of one byte (0xff: reserved).
constexpr auto kLengths = []
{
    std::array<std::uint8_t, 128> lengths{};
    constexpr std::uint8_t kFixed[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0xff, 0xff};
    // From 12 on, an even type is a blob and an odd one a text, of (t - 12) / 2 bytes: 23 is a
    // text of 5 bytes, and 127, the last one here, a text of 57.
    for (std::size_t t = 0; t < lengths.size(); ++t)
        lengths[t] = t < 12 ? kFixed[t] : static_cast<std::uint8_t>((t - 12) / 2);
    return lengths;
}();
} // namespace

// Splits a payload into types and offsets without copying it, so the payload must outlive the use
// of the values. The bytes 03 01 17 and six more make a header of 3 bytes, a one-byte integer at
// offset 3 and a text of 5 bytes at offset 4, which ends at 9, the payload's size. After a failure
// m_count is 0.
bool Record::Read(const std::uint8_t* payload, std::size_t size)
{
    m_payload = payload;
    m_count = 0;
    const std::uint8_t* end = payload + size;
    std::uint64_t headerSize = 0;
    const std::size_t at = GetVarint(payload, end, headerSize);
    // The header's size counts its own varint, so it cannot be below at. Offsets are kept in 32
    // bits, hence the limit on size.
    if (at == 0 || headerSize < at || headerSize > size ||
        size > std::numeric_limits<std::uint32_t>::max())
        return false;
    const std::uint8_t* headerEnd = payload + headerSize;
    // A value for each byte of the header at most.
    if (m_values.size() < headerSize - at)
        m_values.resize(headerSize - at);
    // m_values only grows, so a Record used again for many rows stops allocating; m_count, not the
    // vector's size, tells how many values are in use.
    Stored* out = m_values.data();
    std::uint64_t body = headerSize;
    for (const std::uint8_t* p = payload + at; p < headerEnd; ++out)
    {
        std::uint64_t type = *p;
        std::uint64_t length = 0;
        if (type < 0x80)
        {
            ++p; // most types take one byte
            length = kLengths[type];
            if (length == 0xff)
                return false;
        }
        else
        {
            const std::size_t n = GetVarint(p, headerEnd, type);
            if (n == 0 || type > std::numeric_limits<std::uint32_t>::max())
                return false;
            p += n;
            length = (type - 12) / 2; // a type of two bytes or more is a text or blob
        }
        out->type = static_cast<std::uint32_t>(type);
        // In a malformed record body may already be past the payload. The offset is cut to size so
        // that it fits in 32 bits, and the check after the loop refuses the record.
        out->offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(body, size));
        body += length;
    }
    // The values fill the payload (each lies within it, as the offsets only grow).
    if (body != size)
        return false;
    m_count = static_cast<std::size_t>(out - m_values.data());
    return true;
}

// The limits say how much of a payload a leaf's cell may hold: with 4096 usable bytes the most is
// 4061 and the least 4084 * 32 / 255 - 23 = 489. m_levels has a page copy for each depth from 0 to
// kMostDepth.
SqlitePages::SqlitePages(Reader reader,
                         std::uint32_t pageSize,
                         std::uint32_t usable,
                         std::uint32_t pages)
    : m_reader(std::move(reader)), m_pageSize(pageSize), m_usable(usable),
      m_maxLocal(usable - 35), m_minLocal((usable - 12) * 32 / 255 - 23), m_pages(pages),
      m_levels(kMostDepth + 1)
{
}

// fileSize has to be a whole number of pages, and the page count taken from here is what later
// page numbers are checked against.
std::optional<SqlitePages> SqlitePages::Open(Reader reader, std::int64_t fileSize)
{
    std::uint8_t h[100];
    // The 16 bytes compared include the zero that ends the literal, which is part of the format's
    // mark.
    if (fileSize < 100 || !reader(0, sizeof h, h) ||
        std::memcmp(h, "SQLite format 3", 16) != 0)
        return std::nullopt;
    // Two bytes cannot hold 65536, so the format writes that size as 1.
    std::uint32_t pageSize = Get2(h + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    // A rollback journal (a WAL file may hold newer pages), UTF-8, the fixed payload fractions.
    if (h[18] != 1 || h[19] != 1 || h[21] != 64 || h[22] != 32 || h[23] != 32 ||
        Get4(h + 56) != 1)
        return std::nullopt;
    // Byte 20 is the room left unused at the end of each page. Cells and overflow parts go by
    // usable, places in the file by the whole page size.
    const std::uint32_t usable = pageSize - h[20];
    // The format allows no fewer than 480 usable bytes. Holding the page count to half of what 32
    // bits can tell keeps a doubled run length from wrapping.
    if (usable < 480 || fileSize % pageSize != 0 ||
        fileSize / pageSize > std::numeric_limits<std::uint32_t>::max() / 2)
        return std::nullopt;
    const auto filePages = static_cast<std::uint32_t>(fileSize / pageSize);
    // The header's page count holds while the change counter it was written with is the file's.
    std::uint32_t pages = Get4(h + 28);
    if (pages == 0 || std::memcmp(h + 24, h + 92, 4) != 0)
        pages = filePages;
    // A count above the file's own means pages are absent from its end. A lower one is taken, and
    // the pages after it are out of reach.
    if (pages > filePages)
        return std::nullopt;
    SqlitePages opened(std::move(reader), pageSize, usable, pages);
    opened.m_changeCounter = Get4(h + 24);
    opened.m_schemaCookie = Get4(h + 40);
    return opened;
}

// Copies the page out of the run, since the next run read may be written over it.
bool SqlitePages::ReadPage(std::uint32_t number, std::vector<std::uint8_t>& page, bool root)
{
    // Page 1 is the schema's, never a page below another table's root.
    if (number < (root ? 1u : 2u) || number > m_pages)
        return false;
    const std::uint8_t* read = RunPage(number);
    if (read == nullptr)
        return false;
    page.assign(read, read + m_pageSize);
    return true;
}

// Gives a page from the last run read, or reads a new run that starts at it. Going on just after
// the last run doubles the length, up to kMostRunBytes, and any other page starts again with a run
// of one: after pages 10 to 13, page 14 brings 14 to 21, but page 40 comes alone. The pointer
// holds until another run is read. number must be from 1 to m_pages.
const std::uint8_t* SqlitePages::RunPage(std::uint32_t number)
{
    // Unsigned on purpose: a page before the run wraps to a large number, so one compare checks
    // both ends, and nothing passes while m_runPages is 0.
    if (number - m_runFirst < m_runPages)
        return m_run + std::size_t{number - m_runFirst} * m_pageSize;
    const std::uint32_t most = std::max<std::uint32_t>(1, kMostRunBytes / m_pageSize);
    std::uint32_t count =
        m_runPages > 0 && number == m_runFirst + m_runPages ? std::min(2 * m_runPages, most) : 1;
    count = std::min(count, m_pages - number + 1);
    // The room is about to be written over; with the run emptied first, a failed read leaves no
    // page that seems to be held.
    m_runPages = 0;
    const std::size_t bytes = std::size_t{count} * m_pageSize;
    if (m_runRoomSize < bytes)
    {
        m_runRoom = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        m_runRoomSize = bytes;
    }
    if (!m_reader(static_cast<std::int64_t>(number - 1) * m_pageSize, bytes, m_runRoom.get()))
        return nullptr;
    m_run = m_runRoom.get();
    m_runFirst = number;
    m_runPages = count;
    return m_run;
}

// Like RunPage, but each run gets memory of its own in m_keep, so pointers into earlier runs stay
// good as the list grows. m_keepAhead is how many pages the next read takes; Walk sets it, and it
// goes back to 1 once used.
const std::uint8_t* SqlitePages::KeptPage(std::uint32_t number)
{
    if (number - m_keptFirst < m_keptPages)
        return m_kept + std::size_t{number - m_keptFirst} * m_pageSize;
    const std::uint32_t count = std::min(m_keepAhead, m_pages - number + 1);
    m_keepAhead = 1;
    m_keptPages = 0;
    const std::size_t bytes = std::size_t{count} * m_pageSize;
    m_keep->push_back(std::make_unique_for_overwrite<std::uint8_t[]>(bytes));
    std::uint8_t* into = m_keep->back().get();
    if (!m_reader(static_cast<std::int64_t>(number - 1) * m_pageSize, bytes, into))
        return nullptr;
    m_kept = into;
    m_keptFirst = number;
    m_keptPages = count;
    return m_kept;
}

namespace
{
// A walk's row given to a RowFunction.
struct TakeByFunction
{
    // Held by reference, so the function must outlive the walk.
    const SqlitePages::RowFunction& row;
    bool operator()(std::int64_t rowid, const std::uint8_t* payload, std::uint32_t size) const
    {
        return row(rowid, payload, size);
    }
};
} // namespace

// False when a page cannot be read, the tree is malformed or row returns false; rows before that
// point have already been given out. Page 1 has its own way in, ForEachSchemaRow.
bool SqlitePages::ForEachRow(std::uint32_t root, const RowFunction& row)
{
    TakeByFunction take{row};
    return root != 1 && WalkFrom(root, take);
}

// Sets m_keep for the length of a walk, which makes Walk take its pages from KeptPage. kept owns
// those pages and must live as long as the payload pointers taken from them. A failed walk leaves
// in it what was read so far.
template <class Take>
bool SqlitePages::WalkKeeping(std::uint32_t root, Take& take, std::vector<PageRun>& kept)
{
    if (root == 1)
        return false;
    // The runs read now are kept's once the walk ends.
    struct Keeping
    {
        SqlitePages& pages;
        // Runs on each way out, exceptions included. Otherwise m_keep would go on pointing to the
        // caller's list, and a later walk could take the last run for one of its own.
        ~Keeping()
        {
            pages.m_keep = nullptr;
            pages.m_keptPages = 0;
        }
    } keeping{*this};
    m_keep = &kept;
    m_keptPages = 0;
    m_keepAhead = 1;
    return WalkFrom(root, take);
}

bool SqlitePages::ForEachKeptRow(std::uint32_t root,
                                 const RowFunction& row,
                                 std::vector<PageRun>& kept)
{
    TakeByFunction take{row};
    return WalkKeeping(root, take, kept);
}

// Leaves the payload of rowid r at byRowid[r - 1], pointing into memory that kept owns. Rowids 1,
// 2 and 5 make five entries, with default ones at places 2 and 3. byRowid should come in empty. A
// rowid outside 1 to mostRowid ends the walk with false, which also bounds how far byRowid grows;
// rows counts the rows met, not the entries.
bool SqlitePages::KeepPayloads(std::uint32_t root,
                               std::int64_t mostRowid,
                               std::vector<KeptPayload>& byRowid,
                               std::size_t& rows,
                               std::vector<PageRun>& kept)
{
    rows = 0;
    auto take = [&](std::int64_t rowid, const std::uint8_t* payload, std::uint32_t size)
    {
        if (rowid < 1 || rowid > mostRowid)
            return false;
        if (m_spilled)
        {
            // The room the payload was put together in is the next one's: the payload moves to
            // a run of its own.
            kept.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
            std::memcpy(kept.back().get(), payload, size);
            payload = kept.back().get();
        }
        // The rowids rise: most follow the one before.
        const auto at = static_cast<std::size_t>(rowid - 1);
        if (at != byRowid.size())
            byRowid.resize(at);
        byRowid.push_back({payload, size});
        ++rows;
        return true;
    };
    return WalkKeeping(root, take, kept);
}

// The schema table has its root on page 1 in each SQLite database and is otherwise a table b-tree
// like the rest.
bool SqlitePages::ForEachSchemaRow(const RowFunction& row)
{
    TakeByFunction take{row};
    return WalkFrom(1, take);
}

// Starts the counts and checks of one walk afresh. m_any is needed beside last, since the smallest
// int64 can itself be a rowid.
template <class Take>
bool SqlitePages::WalkFrom(std::uint32_t root, Take& take)
{
    m_visited = 0;
    m_any = false;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    return Walk(root, 0, last, true, take);
}

// Handles one page: a leaf gives out its rows, and an interior page calls Walk for its children
// from left to right, so rows come in rising rowids. last is handed through the whole tree, which
// is how the order is checked from one leaf to the next. A false from below stops everything.
template <class Take>
bool SqlitePages::Walk(std::uint32_t number, int depth, std::int64_t& last, bool root, Take& take)
{
    // Child pointers in a damaged file may form a loop or share pages. The limits on depth and on
    // pages visited, no more than the file has, bring such a walk to an end.
    if (depth > kMostDepth || ++m_visited > m_pages)
        return false;
    // A walk keeping its pages reads each page where its kept run is; any other copies it,
    // since the runs read below it take the run's room.
    const std::uint8_t* page = nullptr;
    if (m_keep != nullptr)
    {
        if (number < (root ? 1u : 2u) || number > m_pages || (page = KeptPage(number)) == nullptr)
            return false;
    }
    else
    {
        // One copy for each depth, as a page is needed again for its next child after the walk
        // below it returns.
        std::vector<std::uint8_t>& copy = m_levels[static_cast<std::size_t>(depth)];
        if (!ReadPage(number, copy, root))
            return false;
        page = copy.data();
    }
    const std::uint32_t h = number == 1 ? 100 : 0; // the file's header comes first on page 1
    const std::uint8_t type = page[h];
    const std::uint32_t cells = Get2(&page[h + 3]);
    // 0x0d is a leaf of a table and 0x05 an interior page; index pages have other types and are
    // refused. Only a root may be an empty leaf, which is how an empty table looks.
    if (type == 0x0d)
        return (cells > 0 || root) && Leaf(page, h + 8, last, take);
    if (type != 0x05 || cells == 0)
        return false;
    // The cell pointers follow a 12-byte header at two bytes each. With h = 0 and 10 cells first
    // is 32, and a cell said to begin before that would lie in the header or the pointers.
    const std::uint32_t first = h + 12 + 2 * cells;
    if (first > m_usable)
        return false;
    // The page of child i (the right child after the cells); 0 when its cell is out of shape.
    const auto child = [&](std::uint32_t i) -> std::uint32_t
    {
        if (i == cells)
            return Get4(&page[h + 8]);
        const std::uint32_t at = Get2(&page[h + 12 + 2 * i]);
        return at < first || at + 4 > m_usable ? 0 : Get4(&page[at]);
    };
    const std::uint32_t mostAhead = std::max<std::uint32_t>(1, kMostRunBytes / m_pageSize);
    // Runs up to cells itself, as there is one child more than there are cells.
    for (std::uint32_t i = 0; i <= cells; ++i)
    {
        const std::uint32_t below = child(i);
        if (below == 0)
            return false;
        // A walk keeping its pages reads the children of consecutive pages together, and no
        // page besides.
        if (m_keep != nullptr && below - m_keptFirst >= m_keptPages)
        {
            // Children 7, 8, 9 and 12 make ahead 3: pages 7 to 9 come in one read and 12 in
            // another.
            std::uint32_t ahead = 1;
            while (ahead < mostAhead && i + ahead <= cells && child(i + ahead) == below + ahead)
                ++ahead;
            m_keepAhead = ahead;
        }
        if (!Walk(below, depth + 1, last, false, take))
            return false;
    }
    return true;
}

// Reads a leaf's cell: the payload's size, the rowid, then the payload or its first part. at must
// be below m_usable, which the callers check first. payload points into the page when it is whole
// there and into m_payload otherwise; m_spilled tells which.
inline bool SqlitePages::Cell(const std::uint8_t* page,
                              std::uint32_t at,
                              std::int64_t& rowid,
                              const std::uint8_t*& payload,
                              std::uint32_t& size)
{
    const std::uint8_t* end = page + m_usable;
    // How much of a payload its cell holds (the rest is in overflow pages).
    const std::uint32_t maxLocal = m_maxLocal;
    const std::uint32_t minLocal = m_minLocal;
    const std::uint8_t* p = page + at;
    std::uint64_t total64 = 0, key = 0;
    std::size_t n = GetVarint(p, end, total64);
    if (n == 0 || total64 > std::numeric_limits<std::int32_t>::max())
        return false;
    p += n;
    n = GetVarint(p, end, key);
    if (n == 0)
        return false;
    p += n;
    rowid = static_cast<std::int64_t>(key);
    const auto total = static_cast<std::uint32_t>(total64);
    std::uint32_t local = total;
    if (total > maxLocal)
    {
        // With 4096 usable bytes, a payload of 5000 keeps 489 + 4511 % 4092 = 908 bytes here, and
        // the other 4092 fill one overflow page exactly. A payload of 4500 comes to 4500, above
        // the most of 4061, so it keeps 489.
        local = minLocal + (total - minLocal) % (m_usable - 4);
        if (local > maxLocal)
            local = minLocal;
    }
    const auto room = static_cast<std::size_t>(end - p);
    // After its local part, a spilled cell must also have room for the four-byte number of its
    // first overflow page.
    if (local > room || (local < total && local + 4 > room))
        return false;
    size = total;
    m_spilled = local != total;
    if (!m_spilled)
    {
        payload = p;
        return true;
    }
    payload = Spilled(p, local, total);
    return payload != nullptr;
}

// Puts a payload together in m_payload from the cell's part and a chain of overflow pages, each of
// which begins with the number of the next and carries up to m_usable - 4 bytes. The result holds
// until the next spilled payload or ReleaseLargePayload.
const std::uint8_t* SqlitePages::Spilled(const std::uint8_t* cell, std::uint32_t local,
                                         std::uint32_t total)
{
    // Room for the payload, written over in full (a large one is not cleared first).
    if (m_payloadRoom < total)
    {
        m_payload = std::make_unique_for_overwrite<std::uint8_t[]>(total);
        m_payloadRoom = total;
    }
    std::memcpy(m_payload.get(), cell, local);
    std::uint32_t next = Get4(cell + local);
    std::uint32_t filled = local;
    std::uint32_t chain = 0;
    while (filled < total)
    {
        // The cell is in a page that a run read here leaves alone: the walk's or the search's
        // copy, or a run a walk keeps.
        const std::uint8_t* page = nullptr;
        // Page 0 marks the end of a chain, so meeting it while bytes are still wanted means a
        // broken one, and page 1 belongs to the schema.
        if (++chain > m_pages || next < 2 || next > m_pages || (page = RunPage(next)) == nullptr)
            return nullptr;
        // Both the bytes and the next number are taken from page before RunPage is called again,
        // as that call may write over it.
        const std::uint32_t part = std::min(total - filled, m_usable - 4);
        std::memcpy(m_payload.get() + filled, page + 4, part);
        filled += part;
        next = Get4(page);
    }
    return m_payload.get();
}

// header is the place of the cell pointers, 8 bytes after the page header's start, so the cell
// count is at header - 5 on page 1 as on other pages. Cells are given out as they are read, so
// take may have had rows before a bad cell makes the walk fail.
template <class Take>
bool SqlitePages::Leaf(const std::uint8_t* page,
                       std::uint32_t header,
                       std::int64_t& last,
                       Take& take)
{
    const std::uint32_t cells = Get2(&page[header - 5]);
    const std::uint32_t first = header + 2 * cells;
    if (first > m_usable)
        return false;
    for (std::uint32_t i = 0; i < cells; ++i)
    {
        const std::uint32_t at = Get2(&page[header + 2 * i]);
        if (at < first || at >= m_usable)
            return false;
        std::int64_t rowid = 0;
        const std::uint8_t* payload = nullptr;
        std::uint32_t size = 0;
        if (!Cell(page, at, rowid, payload, size))
            return false;
        // Rows in strictly rising rowids, as a table's b-tree holds them.
        if (m_any && rowid <= last)
            return false;
        m_any = true;
        last = rowid;
        const bool taken = take(rowid, payload, size);
        // Comes after take, because the payload may lie in the very room that is let go here.
        ReleaseLargePayload();
        if (!taken)
            return false;
    }
    return true;
}

// Keeps a room of up to kKeptPayloadRoom bytes for the next spilled payload and frees a larger
// one, so that one big row does not hold its memory for the rest of a walk.
void SqlitePages::ReleaseLargePayload() noexcept
{
    if (m_payloadRoom > kKeptPayloadRoom)
    {
        m_payload.reset();
        m_payloadRoom = 0;
    }
}

// Gives 1 when the row was found and the callback took it, 0 when the table has no such rowid, and
// -1 when a page is unreadable or malformed or the callback returns false. Interior pages stay in
// m_interior and the last leaf in m_leaf, so a lookup near the one before may need no page read
// but for overflow.
int SqlitePages::FindRow(std::uint32_t root, std::int64_t rowid, const RowFunction& row)
{
    // With page 1 ruled out, the page header is at byte 0 in all that follows.
    if (root < 2)
        return -1;
    std::uint32_t number = root;
    // Child pointers that run in a circle end here too, with -1 after kMostDepth + 1 pages.
    for (int depth = 0; depth <= kMostDepth; ++depth)
    {
        const std::vector<std::uint8_t>* page = nullptr;
        for (const auto& [kept, bytes] : m_interior)
            if (kept == number)
                page = &bytes;
        if (page == nullptr && number != m_leafNumber)
        {
            // m_leaf is about to change. With its number at 0, a failed read cannot pass for the
            // old leaf in a later call.
            m_leafNumber = 0;
            if (!ReadPage(number, m_leaf))
                return -1;
            m_leafNumber = number;
            if (m_leaf[0] == 0x05)
            {
                // An interior page moves to the cache, leaving m_leaf to the leaf below it. page
                // is used only until the next pass looks it up again, as adding to m_interior may
                // move its entries.
                m_interior.emplace_back(number, m_leaf);
                m_leafNumber = 0;
                page = &m_interior.back().second;
            }
        }
        const std::vector<std::uint8_t>& p = page != nullptr ? *page : m_leaf;
        const std::uint8_t type = p[0];
        const std::uint32_t cells = Get2(&p[3]);
        const std::uint8_t* end = p.data() + m_usable;
        if (type == 0x0d)
        {
            const std::uint32_t first = 8 + 2 * cells;
            if (first > m_usable)
                return -1;
            // The cells in rising rowids: halved to the one asked for.
            std::uint32_t low = 0, high = cells;
            while (low < high)
            {
                const std::uint32_t middle = low + (high - low) / 2;
                const std::uint32_t at = Get2(&p[8 + 2 * middle]);
                if (at < first || at >= m_usable)
                    return -1;
                // Only the two varints are read while searching; the payload is fetched for the
                // matching cell alone.
                std::uint64_t size = 0, key = 0;
                const std::size_t n = GetVarint(p.data() + at, end, size);
                if (n == 0 || GetVarint(p.data() + at + n, end, key) == 0)
                    return -1;
                const auto found = static_cast<std::int64_t>(key);
                if (found < rowid)
                    low = middle + 1;
                else if (found > rowid)
                    high = middle;
                else
                {
                    std::int64_t same = 0;
                    const std::uint8_t* payload = nullptr;
                    std::uint32_t bytes = 0;
                    if (!Cell(p.data(), at, same, payload, bytes))
                        return -1;
                    return row(same, payload, bytes) ? 1 : -1;
                }
            }
            // The one leaf whose range covers the rowid does not hold it.
            return 0;
        }
        if (type != 0x05 || cells == 0)
            return -1;
        const std::uint32_t first = 12 + 2 * cells;
        if (first > m_usable)
            return -1;
        // The first child whose largest rowid is not below the one asked for, else the right one.
        std::uint32_t low = 0, high = cells;
        // With keys 10, 20 and 30, rowid 20 ends at child 1, whose largest is 20, and rowid 35
        // ends at low = 3 = cells, the right child.
        while (low < high)
        {
            const std::uint32_t middle = low + (high - low) / 2;
            const std::uint32_t at = Get2(&p[12 + 2 * middle]);
            std::uint64_t key = 0;
            if (at < first || at + 4 > m_usable || GetVarint(p.data() + at + 4, end, key) == 0)
                return -1;
            if (static_cast<std::int64_t>(key) < rowid)
                low = middle + 1;
            else
                high = middle;
        }
        std::uint32_t child = Get4(&p[8]);
        if (low < cells)
        {
            const std::uint32_t at = Get2(&p[12 + 2 * low]);
            if (at < first || at + 4 > m_usable)
                return -1;
            child = Get4(&p[at]);
        }
        if (child < 2)
            return -1;
        number = child;
    }
    return -1;
}

namespace
{
// A token of SQL text as SQLite's tokenizer makes it, for the tokens a CREATE TABLE statement of
// the common form holds.
struct Token
{
    enum Kind
    {
        kWord,   // a name or keyword, unquoted
        kQuoted, // a name in "", `` or []
        kString, // a literal in ''
        kNumber,
        kPunct,
        kEnd
    };
    Kind kind = kEnd;
    // A view into the SQL, which must outlive the token. Column relies on the tokens lying in one
    // buffer when it takes a type as written.
    std::string_view text; // as written, quotes and all
    bool keyword = false;  // a word SQLite may read as a keyword
};

// A quoted name or literal without its quotes (a doubled quote inside read as one).
std::string Unquoted(std::string_view quoted)
{
    // Needs both quotes in place, as Tokenize leaves them. Brackets know no doubling. For "a""b"
    // the loop adds a, adds one quote and skips its double, then adds b.
    const char close = quoted[0] == '[' ? ']' : quoted[0];
    const std::string_view inside = quoted.substr(1, quoted.size() - 2);
    if (close == ']' || inside.find(close) == std::string_view::npos)
        return std::string(inside);
    std::string value;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i)
    {
        value += quoted[i];
        if (quoted[i] == close)
            ++i; // doubled
    }
    return value;
}

bool IdStart(unsigned char c) noexcept
{
    // Bytes from 0x80 up count as letters, as in SQLite, so names in UTF-8 pass whole without
    // being decoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool IdChar(unsigned char c) noexcept
{
    return IdStart(c) || (c >= '0' && c <= '9') || c == '$';
}
bool Digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Equal but for the case of ASCII letters, as SQLite compares names and keywords.
bool SameWord(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// The tokens of sql, ending in one of kind kEnd; false for text holding anything else (comments,
// blob literals, parameters, characters SQLite reads otherwise or refuses).
bool Tokenize(std::string_view sql, std::vector<Token>& tokens)
{
    std::size_t i = 0;
    while (i < sql.size())
    {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            ++i;
            continue;
        }
        Token t;
        const std::size_t begin = i;
        if (IdStart(static_cast<unsigned char>(c)))
        {
            while (i < sql.size() && IdChar(static_cast<unsigned char>(sql[i])))
                ++i;
            t.kind = Token::kWord;
            // x'..' is a blob literal.
            if (i - begin == 1 && (c == 'x' || c == 'X') && i < sql.size() && sql[i] == '\'')
                return false;
            // The flag does not yet decide anything: CreateTableReader takes an unquoted keyword
            // as the table's name but not as a column's.
            t.keyword = IsSqliteKeyword(sql.substr(begin, i - begin));
        }
        else if (c == '"' || c == '`' || c == '\'' || c == '[')
        {
            const char close = c == '[' ? ']' : c;
            ++i;
            for (;;)
            {
                if (i >= sql.size())
                    return false;
                if (sql[i] == close)
                {
                    // Two closing quotes in a row stand for one inside the text, so the token goes
                    // on; a closing bracket ends it at once.
                    if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close)
                    {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            t.kind = c == '\'' ? Token::kString : Token::kQuoted;
        }
        else if (Digit(c))
        {
            // Hexadecimal is refused here, or 0x10 would begin as the number 0.
            if (c == '0' && i + 1 < sql.size() && (sql[i + 1] == 'x' || sql[i + 1] == 'X'))
                return false;
            while (i < sql.size() && Digit(sql[i]))
                ++i;
            // 1.5e-3 is one token and so is 1. with nothing after the point, but .5 is refused, as
            // a point begins no token here.
            if (i < sql.size() && sql[i] == '.')
                for (++i; i < sql.size() && Digit(sql[i]);)
                    ++i;
            if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E'))
            {
                ++i;
                if (i < sql.size() && (sql[i] == '+' || sql[i] == '-'))
                    ++i;
                if (i >= sql.size() || !Digit(sql[i]))
                    return false;
                while (i < sql.size() && Digit(sql[i]))
                    ++i;
            }
            // Digits that run into a letter, as in 12ab, are not a number.
            if (i < sql.size() && IdChar(static_cast<unsigned char>(sql[i])))
                return false;
            t.kind = Token::kNumber;
        }
        else if (std::string_view("(),+-;=<>!|*/%&~").find(c) != std::string_view::npos)
        {
            // -- and /* begin comments.
            if (i + 1 < sql.size() &&
                ((c == '-' && sql[i + 1] == '-') || (c == '/' && sql[i + 1] == '*')))
                return false;
            ++i;
            t.kind = Token::kPunct;
        }
        else
            return false;
        t.text = sql.substr(begin, i - begin);
        tokens.push_back(t);
    }
    // A default Token is of kind kEnd, and the reader counts on having one last.
    tokens.emplace_back();
    return true;
}

// Reads one CREATE TABLE statement from left to right. Word and Punct take a token only on a
// match, so they can try for an optional part; a false from Column or TableConstraint ends the
// reading. Whatever is not understood is refused, since a wrong list of columns would give wrong
// values for the rows. An object serves for one Read, as m_at and the key fields are not set back.
class CreateTableReader
{
  public:
    explicit CreateTableReader(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::optional<TableDefinition> Read()
    {
        if (!Word("CREATE") || !Word("TABLE"))
            return std::nullopt;
        // The name is checked for its kind only and is not handed back.
        const Token& name = Next();
        if (name.kind != Token::kWord && name.kind != Token::kQuoted && name.kind != Token::kString)
            return std::nullopt;
        if (!Punct('('))
            return std::nullopt;
        TableDefinition table;
        bool constraints = false; // the table's constraints have begun
        for (;;)
        {
            const Token& t = Peek();
            if (Is(t, "CONSTRAINT") || Is(t, "PRIMARY") || Is(t, "UNIQUE") || Is(t, "CHECK") ||
                Is(t, "FOREIGN"))
                constraints = true;
            // Columns come first: once a constraint has begun, a further column fails in
            // TableConstraint.
            if (constraints ? !TableConstraint(table) : !Column(table))
                return std::nullopt;
            if (Punct(','))
                continue;
            if (!Punct(')'))
                return std::nullopt;
            break;
        }
        // No table options (WITHOUT ROWID, STRICT) and nothing after.
        if (Peek().kind != Token::kEnd || table.columns.empty())
            return std::nullopt;
        // Only the type INTEGER, in any case of letters, makes a column the rowid through its own
        // PRIMARY KEY; INT PRIMARY KEY leaves an ordinary column with a key.
        if (m_columnKey >= 0 &&
            SameWord(table.columns[static_cast<std::size_t>(m_columnKey)].declaredType, "INTEGER"))
            table.rowidColumn = m_columnKey;
        return table;
    }

  private:
    static bool Is(const Token& t, std::string_view word)
    {
        return t.kind == Token::kWord && SameWord(t.text, word);
    }
    const Token& Peek() const { return m_tokens[m_at]; }
    const Token& Next()
    {
        // Stays on the kEnd token, so Peek has a token to give at any time. The references handed
        // out stay good, as m_tokens does not change during reading.
        const Token& t = m_tokens[m_at];
        if (t.kind != Token::kEnd)
            ++m_at;
        return t;
    }
    bool Word(std::string_view word)
    {
        if (!Is(Peek(), word))
            return false;
        Next();
        return true;
    }
    bool Punct(char c)
    {
        const Token& t = Peek();
        if (t.kind != Token::kPunct || t.text[0] != c)
            return false;
        Next();
        return true;
    }
    // A name: a word SQLite does not read as a keyword, or quoted.
    bool Name(std::string* name = nullptr)
    {
        // SQLite takes some keywords, such as KEY, as names without quotes; here they have to be
        // quoted.
        const Token& t = Peek();
        if ((t.kind == Token::kWord && !t.keyword) || t.kind == Token::kQuoted ||
            t.kind == Token::kString)
        {
            if (name != nullptr)
                *name = t.kind == Token::kWord ? std::string(t.text) : Unquoted(t.text);
            Next();
            return true;
        }
        return false;
    }
    // A part in parentheses, whatever it holds (an expression, a list of names).
    bool Parenthesised()
    {
        if (!Punct('('))
            return false;
        // Parentheses within quoted names and strings are part of those tokens and do not count:
        // in (a <> ')') the depth is 1 until the last one.
        for (int depth = 1; depth > 0;)
        {
            const Token& t = Next();
            if (t.kind == Token::kEnd)
                return false;
            if (t.kind == Token::kPunct)
                depth += t.text[0] == '(' ? 1 : t.text[0] == ')' ? -1 : 0;
        }
        return true;
    }
    bool SignedNumber()
    {
        // One sign at most: a plus, or failing that a minus.
        if (!Punct('+'))
            Punct('-');
        if (Peek().kind != Token::kNumber)
            return false;
        Next();
        return true;
    }
    // No ON CONFLICT clause follows.
    bool NoConflictClause() const { return !Is(Peek(), "ON"); }

    // Reads a name, a type and constraints, and leaves the comma or closing parenthesis after them
    // for Read. The column is added only once all of it was understood. Of the constraints,
    // PRIMARY KEY and NOT NULL are recorded; the others are checked for their form and passed
    // over.
    bool Column(TableDefinition& table)
    {
        TableColumn column;
        if (!Name(&column.name))
            return false;
        for (const TableColumn& c : table.columns)
            if (SameWord(c.name, column.name))
                return false;
        // The type: words SQLite does not read as keywords, then at most two numbers in
        // parentheses; as written.
        const char* typeBegin = nullptr;
        const char* typeEnd = nullptr;
        // A type of several words, such as DOUBLE PRECISION, is kept by where the first begins and
        // the last ends, with the space between as it was.
        while (Peek().kind == Token::kWord && !Peek().keyword)
        {
            const Token& t = Next();
            if (typeBegin == nullptr)
                typeBegin = t.text.data();
            typeEnd = t.text.data() + t.text.size();
        }
        // SQLite would read a quoted word here as part of the type; that form is refused.
        if (Peek().kind == Token::kQuoted || Peek().kind == Token::kString)
            return false;
        if (typeBegin != nullptr && Peek().kind == Token::kPunct && Peek().text[0] == '(')
        {
            Next();
            if (!SignedNumber())
                return false;
            if (Punct(',') && !SignedNumber())
                return false;
            const Token& close = Peek();
            if (!Punct(')'))
                return false;
            // close still refers to the parenthesis that Punct took, so the type ends one
            // character on and DECIMAL(10, 2) is kept whole.
            typeEnd = close.text.data() + 1;
        }
        if (typeBegin != nullptr)
            column.declaredType.assign(typeBegin, static_cast<std::size_t>(typeEnd - typeBegin));
        // SQLite names its standard types in capitals.
        for (const char* standard : {"ANY", "BLOB", "INT", "INTEGER", "REAL", "TEXT"})
            if (SameWord(column.declaredType, standard))
                column.declaredType = standard;
        // The place the column will have, as it is added at the very end.
        const int index = static_cast<int>(table.columns.size());
        for (;;)
        {
            const Token& t = Peek();
            if (t.kind == Token::kPunct && (t.text[0] == ',' || t.text[0] == ')'))
                break;
            if (t.kind != Token::kWord || !t.keyword)
                return false;
            // t remains the token just taken: the tests below ask what it is, while Word and Peek
            // look at what follows it.
            Next();
            if (Is(t, "CONSTRAINT"))
            {
                // Only the name is taken; the constraint it belongs to comes with the next pass.
                if (!Name())
                    return false;
            }
            else if (Is(t, "PRIMARY"))
            {
                // In SQLite, INTEGER PRIMARY KEY DESC does not make the column the rowid, so DESC
                // is refused rather than read as the usual key. A second primary key is refused
                // too.
                if (!Word("KEY") || Is(Peek(), "DESC") || m_columnKey >= 0 || m_tableKey)
                    return false;
                // Either word may be absent, so the results are not looked at.
                Word("ASC");
                Word("AUTOINCREMENT");
                if (!NoConflictClause())
                    return false;
                column.primaryKey = 1;
                m_columnKey = index;
            }
            else if (Is(t, "NOT"))
            {
                if (!Word("NULL") || !NoConflictClause())
                    return false;
                column.notNull = true;
            }
            else if (Is(t, "NULL") || Is(t, "UNIQUE"))
            {
                if (!NoConflictClause())
                    return false;
            }
            else if (Is(t, "CHECK"))
            {
                if (!Parenthesised())
                    return false;
            }
            else if (Is(t, "DEFAULT"))
            {
                const Token& d = Peek();
                if (d.kind == Token::kPunct && d.text[0] == '(')
                {
                    if (!Parenthesised())
                        return false;
                }
                else if (d.kind == Token::kPunct)
                {
                    // Only a sign can lead on from here, as in DEFAULT -1; other marks fail in
                    // SignedNumber.
                    if (!SignedNumber())
                        return false;
                }
                else if (d.kind == Token::kNumber || d.kind == Token::kString ||
                         (d.kind == Token::kWord && !d.keyword) || Is(d, "NULL") ||
                         Is(d, "CURRENT_TIME") || Is(d, "CURRENT_DATE") ||
                         Is(d, "CURRENT_TIMESTAMP"))
                    Next();
                else
                    return false;
            }
            else if (Is(t, "COLLATE"))
            {
                if (!Name())
                    return false;
            }
            else
                return false; // REFERENCES, GENERATED, AS and the rest
        }
        table.columns.push_back(std::move(column));
        return true;
    }

    // A primary key is the one constraint recorded in table; UNIQUE, CHECK and FOREIGN KEY are
    // only read past.
    bool TableConstraint(TableDefinition& table)
    {
        if (Word("CONSTRAINT") && !Name())
            return false;
        if (Word("PRIMARY"))
        {
            if (!Word("KEY") || !Punct('(') || m_columnKey >= 0 || m_tableKey)
                return false;
            m_tableKey = true;
            int place = 0;
            // Numbers the columns in the key's own order: PRIMARY KEY (b, a) gives b 1 and a 2. A
            // name that is unknown or comes twice is refused. So are ASC, DESC and COLLATE after a
            // name, since neither a comma nor the closing parenthesis is found there.
            do
            {
                std::string name;
                if (!Name(&name))
                    return false;
                const auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                                [&](const TableColumn& c)
                                                { return SameWord(c.name, name); });
                if (found == table.columns.end() || found->primaryKey != 0)
                    return false;
                found->primaryKey = ++place;
            } while (Punct(','));
            // A key of one column may be the rowid: SQLite reads that one.
            return Punct(')') && place > 1 && NoConflictClause();
        }
        if (Word("UNIQUE"))
            return Parenthesised() && NoConflictClause();
        if (Word("CHECK"))
            return Parenthesised();
        if (Word("FOREIGN"))
        {
            if (!Word("KEY") || !Parenthesised() || !Word("REFERENCES") || !Name())
                return false;
            // Its clauses, up to the next constraint (which only a comma may begin).
            for (;;)
            {
                // Words such as ON DELETE CASCADE are stepped over. A list in parentheses is taken
                // whole, so that its commas do not end the constraint.
                const Token& t = Peek();
                if (t.kind == Token::kEnd)
                    return false;
                if (t.kind == Token::kPunct && t.text[0] == '(')
                {
                    if (!Parenthesised())
                        return false;
                    continue;
                }
                if (t.kind == Token::kPunct && (t.text[0] == ',' || t.text[0] == ')'))
                    return true;
                if (Is(t, "CONSTRAINT") || Is(t, "PRIMARY") || Is(t, "UNIQUE") ||
                    Is(t, "CHECK") || Is(t, "FOREIGN"))
                    return false;
                Next();
            }
        }
        return false;
    }

    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    int m_columnKey = -1;    // the column whose own constraint makes it the primary key
    bool m_tableKey = false; // a table constraint made the primary key
};
} // namespace

// sql has to live only for the call, as the definition holds strings of its own. An empty result
// means the statement is outside the form read here, not that SQLite would refuse it.
std::optional<TableDefinition> ReadCreateTable(std::string_view sql)
{
    std::vector<Token> tokens;
    tokens.reserve(sql.size() / 4 + 2);
    if (!Tokenize(sql, tokens))
        return std::nullopt;
    return CreateTableReader(std::move(tokens)).Read();
}

namespace
{
// Whether SQLite gives a column of that declared type REAL affinity (its rules, in its order).
bool RealAffinity(std::string_view type) noexcept
{
    enum
    {
        kNumeric,
        kText,
        kBlob,
        kReal
    } affinity = kNumeric;
    // Holds the last four letters in lower case, older ones being shifted out. DOUBLE reaches doub
    // and becomes REAL. FLOATING POINT becomes REAL at floa, but the int within POINT then settles
    // it as not REAL.
    std::uint32_t h = 0;
    for (const char c : type)
    {
        h = (h << 8) + static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // Text wins over whatever was found before, blob over numeric and real, and real over
        // numeric alone.
        if (h == 0x63686172u || h == 0x636c6f62u || h == 0x74657874u) // char, clob, text
            affinity = kText;
        else if (h == 0x626c6f62u && (affinity == kNumeric || affinity == kReal)) // blob
            affinity = kBlob;
        else if ((h == 0x7265616cu || h == 0x666c6f61u || h == 0x646f7562u) && // real, floa, doub
                 affinity == kNumeric)
            affinity = kReal;
        else if ((h & 0x00ffffffu) == 0x00696e74u) // int
            return false;
    }
    return affinity == kReal;
}
} // namespace

// The case of ASCII letters does not count; -1 when no column has the name.
int ColumnIndex(const TableDefinition& table, std::string_view name)
{
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (SameWord(table.columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// Turns what the record holds into what SQL would show for the column. False when the record has
// no value at that place, as in a row written before ALTER TABLE added the column, or when the
// rowid's column holds something other than NULL.
bool StoredColumnValue(const Record& record,
                       const TableDefinition& table,
                       std::size_t at,
                       std::int64_t rowid,
                       RecordValue& value)
{
    if (at >= record.Count())
        return false;
    value = record.Value(at);
    if (static_cast<int>(at) == table.rowidColumn)
    {
        // SQLite stores NULL in the record for an INTEGER PRIMARY KEY column, whose value is the
        // cell's rowid.
        if (value.type != SQLITE_NULL)
            return false;
        value.type = SQLITE_INTEGER;
        value.integer = rowid;
        return true;
    }
    // SQLite may store a whole number in a REAL column as an integer to save room: 3.0 kept as 3
    // becomes a double again here.
    if (value.type == SQLITE_INTEGER && RealAffinity(table.columns[at].declaredType))
    {
        value.type = SQLITE_FLOAT;
        value.real = static_cast<double>(value.integer);
    }
    return true;
}
} // namespace rovadel::host::gdb
