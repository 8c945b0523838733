#include "SqlitePages.h"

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

std::uint32_t Get2(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Get4(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A varint of the file format at p, before end; the bytes it takes (0 when it runs past end).
std::size_t GetVarint(const std::uint8_t* p, const std::uint8_t* end, std::uint64_t& value)
{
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
    for (std::size_t t = 0; t < lengths.size(); ++t)
        lengths[t] = t < 12 ? kFixed[t] : static_cast<std::uint8_t>((t - 12) / 2);
    return lengths;
}();
} // namespace

bool Record::Read(const std::uint8_t* payload, std::size_t size)
{
    m_payload = payload;
    m_count = 0;
    const std::uint8_t* end = payload + size;
    std::uint64_t headerSize = 0;
    const std::size_t at = GetVarint(payload, end, headerSize);
    if (at == 0 || headerSize < at || headerSize > size ||
        size > std::numeric_limits<std::uint32_t>::max())
        return false;
    const std::uint8_t* headerEnd = payload + headerSize;
    // A value for each byte of the header at most.
    if (m_values.size() < headerSize - at)
        m_values.resize(headerSize - at);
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
        out->offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(body, size));
        body += length;
    }
    // The values fill the payload (each lies within it, as the offsets only grow).
    if (body != size)
        return false;
    m_count = static_cast<std::size_t>(out - m_values.data());
    return true;
}

SqlitePages::SqlitePages(Reader reader,
                         std::uint32_t pageSize,
                         std::uint32_t usable,
                         std::uint32_t pages)
    : m_reader(std::move(reader)), m_pageSize(pageSize), m_usable(usable), m_pages(pages),
      m_levels(kMostDepth + 1)
{
}

std::optional<SqlitePages> SqlitePages::Open(Reader reader, std::int64_t fileSize)
{
    std::uint8_t h[100];
    if (fileSize < 100 || !reader(0, sizeof h, h) ||
        std::memcmp(h, "SQLite format 3", 16) != 0)
        return std::nullopt;
    std::uint32_t pageSize = Get2(h + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    // A rollback journal (a WAL file may hold newer pages), UTF-8, the fixed payload fractions.
    if (h[18] != 1 || h[19] != 1 || h[21] != 64 || h[22] != 32 || h[23] != 32 ||
        Get4(h + 56) != 1)
        return std::nullopt;
    const std::uint32_t usable = pageSize - h[20];
    if (usable < 480 || fileSize % pageSize != 0 ||
        fileSize / pageSize > std::numeric_limits<std::uint32_t>::max() / 2)
        return std::nullopt;
    const auto filePages = static_cast<std::uint32_t>(fileSize / pageSize);
    // The header's page count holds while the change counter it was written with is the file's.
    std::uint32_t pages = Get4(h + 28);
    if (pages == 0 || std::memcmp(h + 24, h + 92, 4) != 0)
        pages = filePages;
    if (pages > filePages)
        return std::nullopt;
    return SqlitePages(std::move(reader), pageSize, usable, pages);
}

bool SqlitePages::ReadPage(std::uint32_t number, std::vector<std::uint8_t>& page) const
{
    if (number < 2 || number > m_pages)
        return false; // page 1 is the schema's, never a page of another table
    page.resize(m_pageSize);
    return m_reader(static_cast<std::int64_t>(number - 1) * m_pageSize, m_pageSize, page.data());
}

bool SqlitePages::ForEachRow(
    std::uint32_t root,
    const std::function<bool(std::int64_t, const std::uint8_t*, std::size_t)>& row)
{
    m_row = &row;
    m_visited = 0;
    m_any = false;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    return Walk(root, 0, last, true);
}

bool SqlitePages::Walk(std::uint32_t number, int depth, std::int64_t& last, bool root)
{
    if (depth > kMostDepth || ++m_visited > m_pages)
        return false;
    std::vector<std::uint8_t>& page = m_levels[static_cast<std::size_t>(depth)];
    if (!ReadPage(number, page))
        return false;
    const std::uint8_t type = page[0];
    const std::uint32_t cells = Get2(&page[3]);
    if (type == 0x0d)
        return (cells > 0 || root) && Leaf(page, 8, last);
    if (type != 0x05 || cells == 0)
        return false;
    const std::uint32_t first = 12 + 2 * cells;
    if (first > m_usable)
        return false;
    for (std::uint32_t i = 0; i < cells; ++i)
    {
        const std::uint32_t at = Get2(&page[12 + 2 * i]);
        if (at < first || at + 4 > m_usable)
            return false;
        if (!Walk(Get4(&page[at]), depth + 1, last, false))
            return false;
    }
    return Walk(Get4(&page[8]), depth + 1, last, false);
}

bool SqlitePages::Leaf(const std::vector<std::uint8_t>& page,
                       std::uint32_t header,
                       std::int64_t& last)
{
    const std::uint32_t cells = Get2(&page[3]);
    const std::uint32_t first = header + 2 * cells;
    if (first > m_usable)
        return false;
    const std::uint8_t* end = page.data() + m_usable;
    // How much of a payload its cell holds (the rest is in overflow pages).
    const std::uint32_t maxLocal = m_usable - 35;
    const std::uint32_t minLocal = (m_usable - 12) * 32 / 255 - 23;
    for (std::uint32_t i = 0; i < cells; ++i)
    {
        const std::uint32_t at = Get2(&page[header + 2 * i]);
        if (at < first || at >= m_usable)
            return false;
        const std::uint8_t* p = page.data() + at;
        std::uint64_t size = 0, key = 0;
        std::size_t n = GetVarint(p, end, size);
        if (n == 0 || size > std::numeric_limits<std::int32_t>::max())
            return false;
        p += n;
        n = GetVarint(p, end, key);
        if (n == 0)
            return false;
        p += n;
        const auto rowid = static_cast<std::int64_t>(key);
        // Rows in strictly rising rowids, as a table's b-tree holds them.
        if (m_any && rowid <= last)
            return false;
        m_any = true;
        last = rowid;
        const auto total = static_cast<std::uint32_t>(size);
        std::uint32_t local = total;
        if (total > maxLocal)
        {
            local = minLocal + (total - minLocal) % (m_usable - 4);
            if (local > maxLocal)
                local = minLocal;
        }
        const auto room = static_cast<std::size_t>(end - p);
        if (local > room || (local < total && local + 4 > room))
            return false;
        if (local == total)
        {
            if (!(*m_row)(rowid, p, total))
                return false;
            continue;
        }
        m_payload.resize(total);
        std::memcpy(m_payload.data(), p, local);
        std::uint32_t next = Get4(p + local);
        std::uint32_t filled = local;
        while (filled < total)
        {
            if (++m_visited > m_pages || !ReadPage(next, m_overflow))
                return false;
            const std::uint32_t part = std::min(total - filled, m_usable - 4);
            std::memcpy(m_payload.data() + filled, m_overflow.data() + 4, part);
            filled += part;
            next = Get4(m_overflow.data());
        }
        if (!(*m_row)(rowid, m_payload.data(), total))
            return false;
    }
    return true;
}
} // namespace rovadel::host::gdb
