/*
 * Holds table values column by column and converts them to and from a compact byte form.
 * PackValues writes a source as its id, a flag, its field names, its oids and then its columns, as
 * a plain array where a column has one numeric type and as tagged values otherwise. UnpackValues
 * walks the same layout through Reader, refuses bytes that break it and fills the KeptValues
 * columns directly. Tagged columns are read twice: Tagged checks and measures them, then the Take
 * helpers copy without checks, so that order must stay. KeptValues::FromRows builds such columns
 * from a row-ordered list instead.
 */
#include "network/PackedValues.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

namespace rovadel::host::network
{
namespace
{
// How a column of one source is stored: every value a whole number, every value a double, or
// each value with its kind before it.
enum ColumnKind : std::uint8_t
{
    // Texts have no column kind of their own in the bytes: a column of texts is written as
    // kTagged, and UnpackValues finds out again that it holds nothing else.
    kTagged = 0,
    kWholeNumbers = 1,
    kDoubles = 2
};
// The byte before a value in a kTagged column. These numbers are part of the stored form, so
// changing one makes bytes packed earlier unreadable or misread.
enum ValueTag : std::uint8_t
{
    kNull = 0,
    kWhole = 1,
    kDouble = 2,
    kText = 3
};

// Appends the object's own bytes, so the type of the argument decides how many are written.
// Callers cast counts to a fixed width for that reason; a bare size_t would shift everything the
// reader expects after it.
template <class T> void Put(std::vector<std::uint8_t>& bytes, T v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
}

// The length is in char16_t units, not bytes, and no terminator follows: a text of 3 units takes 4
// + 6 = 10 bytes.
void PutText(std::vector<std::uint8_t>& bytes, const std::u16string& text)
{
    Put(bytes, static_cast<std::uint32_t>(text.size()));
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    bytes.insert(bytes.end(), p, p + text.size() * sizeof(char16_t));
}

// Reads the packed bytes front to back; every read checks that the bytes hold it.
class Reader
{
  public:
    Reader(const std::uint8_t* bytes, std::size_t size) : m_at(bytes), m_left(size) {}
    // Copies with memcpy because values lie packed without padding and m_at may not be aligned for
    // T. On failure neither out nor the position changes.
    template <class T> bool Get(T* out)
    {
        if (m_left < sizeof(T))
            return false;
        std::memcpy(out, m_at, sizeof(T));
        m_at += sizeof(T);
        m_left -= sizeof(T);
        return true;
    }
    // A count of items of at least itemBytes each, which the bytes left must be able to hold.
    bool Count(std::size_t itemBytes, std::size_t* out)
    {
        std::uint32_t n = 0;
        // Dividing the bytes left, rather than multiplying n, keeps a huge count from overflowing
        // the test. Callers size vectors by the result, so this also bounds what a short input can
        // make them allocate.
        if (!Get(&n) || n > m_left / itemBytes)
            return false;
        *out = n;
        return true;
    }
    bool Text(std::u16string* out)
    {
        std::size_t length = 0;
        // Once Count succeeds the whole text is known to be there, so the copy and the two steps
        // below need no further test.
        if (!Count(sizeof(char16_t), &length))
            return false;
        out->resize(length);
        std::memcpy(out->data(), m_at, length * sizeof(char16_t));
        m_at += length * sizeof(char16_t);
        m_left -= length * sizeof(char16_t);
        return true;
    }
    // Refuses infinities and NaN. The position has already moved past the value when it does, so a
    // caller must give up rather than read on.
    bool Finite(double* out) { return Get(out) && std::isfinite(*out); }
    std::size_t Left() const noexcept { return m_left; }
    const std::uint8_t* At() const noexcept { return m_at; }
    bool Skip(std::size_t bytes)
    {
        if (m_left < bytes)
            return false;
        m_at += bytes;
        m_left -= bytes;
        return true;
    }
    bool AtEnd() const noexcept { return m_left == 0; }

  private:
    const std::uint8_t* m_at;
    std::size_t m_left;
};

// A value with its tag, into out (null: passed over).
bool Tagged(Reader& in, FieldValue* out)
{
    std::uint8_t tag = 0;
    if (!in.Get(&tag))
        return false;
    switch (tag)
    {
    case kNull:
        if (out != nullptr)
            *out = std::monostate{};
        return true;
    case kWhole:
    {
        std::int32_t v = 0;
        if (!in.Get(&v))
            return false;
        if (out != nullptr)
            *out = v;
        return true;
    }
    case kDouble:
    {
        double v = 0.0;
        if (!in.Finite(&v))
            return false;
        if (out != nullptr)
            *out = v;
        return true;
    }
    case kText:
    {
        if (out != nullptr)
            return in.Text(&out->emplace<std::u16string>());
        std::size_t length = 0;
        return in.Count(sizeof(char16_t), &length) && in.Skip(length * sizeof(char16_t));
    }
    default:
        return false;
    }
}
// A value of bytes checked whole before, taken from at and passed.
template <class T> T Take(const std::uint8_t*& at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
}

// A tagged value checked whole before (Tagged), taken from at into value.
void TakeTagged(const std::uint8_t*& at, FieldValue& value)
{
    // The default below stands for kNull alone, since Tagged has already refused unknown tags.
    switch (*at++)
    {
    case kWhole:
        value.emplace<std::int32_t>(Take<std::int32_t>(at));
        return;
    case kDouble:
        value.emplace<double>(Take<double>(at));
        return;
    case kText:
    {
        const auto length = Take<std::uint32_t>(at);
        auto& text = value.emplace<std::u16string>(length, u'\0');
        for (char16_t& c : text)
            c = Take<char16_t>(at);
        return;
    }
    default:
        value.emplace<std::monostate>();
    }
}
} // namespace

// The values come row by row, so column f lies at f, f + width, f + 2 * width and so on: with
// width 2 and 3 rows, column 1 is at indexes 1, 3 and 5. A first pass over the column picks its
// kind and a second fills it.
KeptValues KeptValues::FromRows(std::size_t rows, std::size_t width, std::vector<FieldValue> values)
{
    assert(values.size() == rows * width);
    KeptValues kept;
    kept.Reset(rows, width);
    for (std::size_t f = 0; f < width; ++f)
    {
        Column& column = kept.m_columns[f];
        // All three start true and are cleared by the first value that does not fit. A null clears
        // all of them and makes the column Any; with no rows none is cleared and the column
        // becomes Whole.
        bool whole = true;
        bool doubles = true;
        bool texts = true;
        std::size_t units = 0;
        for (std::size_t at = f; at < values.size(); at += width)
        {
            whole = whole && std::holds_alternative<std::int32_t>(values[at]);
            doubles = doubles && std::holds_alternative<double>(values[at]);
            const auto* text = std::get_if<std::u16string>(&values[at]);
            texts = texts && text != nullptr;
            units += text != nullptr ? text->size() : 0;
        }
        // The kind must be settled before filling, as it decides which of the column's vectors is
        // used; the others stay empty, which operator== relies on.
        column.kind = whole ? Kind::Whole : doubles ? Kind::Double : texts ? Kind::Text : Kind::Any;
        switch (column.kind)
        {
        case Kind::Whole:
            column.wholes.reserve(rows);
            break;
        case Kind::Double:
            column.doubles.reserve(rows);
            break;
        case Kind::Text:
            column.units.reserve(units);
            column.ends.reserve(rows);
            break;
        default:
            column.any.reserve(rows);
        }
        for (std::size_t at = f; at < values.size(); at += width)
            switch (column.kind)
            {
            case Kind::Whole:
                column.wholes.push_back(std::get<std::int32_t>(values[at]));
                break;
            case Kind::Double:
                column.doubles.push_back(std::get<double>(values[at]));
                break;
            case Kind::Text:
                column.units += std::get<std::u16string>(values[at]);
                // Stores where the text ends in the joined units; it starts where the one before
                // ended. The texts "ab", "" and "cde" give units "abcde" and ends 2, 2, 5.
                column.ends.push_back(static_cast<std::uint32_t>(column.units.size()));
                break;
            default:
                column.any.push_back(std::move(values[at]));
            }
    }
    return kept;
}

FieldValue KeptValues::At(std::size_t row, std::size_t column) const
{
    FieldValue scratch;
    // Find answers with either the scratch it was handed or a value held elsewhere. Returning a
    // copy covers both, as scratch dies with this call.
    const FieldValue* v = Find(row, column, scratch);
    return v == &scratch ? scratch : *v;
}

// Compares the values, not how they are kept: an Any column holding just whole numbers equals a
// Whole column with the same numbers. A whole 1 and a double 1.0 still differ, being different
// alternatives of the variant.
bool KeptValues::operator==(const KeptValues& other) const
{
    if (m_rows != other.m_rows || Width() != other.Width())
        return false;
    for (std::size_t f = 0; f < Width(); ++f)
    {
        const Column& a = m_columns[f];
        const Column& b = other.m_columns[f];
        // With the same kind the storage can be compared directly, without building a FieldValue
        // per row.
        if (a.kind == b.kind)
        {
            if (a.wholes != b.wholes || a.doubles != b.doubles || a.units != b.units ||
                a.ends != b.ends || a.any != b.any)
                return false;
            continue;
        }
        for (std::size_t r = 0; r < m_rows; ++r)
            if (At(r, f) != other.At(r, f))
                return false;
    }
    return true;
}

// Drops the former columns and leaves new ones without values. The caller must then give every
// column its kind and its rows entries, as FromRows and UnpackValues do.
void KeptValues::Reset(std::size_t rows, std::size_t width)
{
    m_rows = rows;
    m_columns.assign(width, Column{});
}

// Each source's values must have as many rows as it has oids, since the oids alone give the row
// count written. The oids must also rise strictly and the doubles be finite, because UnpackValues
// refuses the bytes otherwise.
std::vector<std::uint8_t> PackValues(const std::vector<PackedSourceValues>& sources)
{
    // Put copies numbers as they lie in memory, so the stored byte order is the machine's own and
    // has to be little-endian.
    static_assert(std::endian::native == std::endian::little);
    std::vector<std::uint8_t> bytes;
    Put(bytes, static_cast<std::uint32_t>(sources.size()));
    for (const PackedSourceValues& s : sources)
    {
        Put(bytes, s.sourceId);
        Put(bytes, static_cast<std::uint8_t>(s.hasShapes ? 1 : 0));
        Put(bytes, static_cast<std::uint32_t>(s.fields.size()));
        for (const std::u16string& f : s.fields)
            PutText(bytes, f);
        Put(bytes, static_cast<std::uint32_t>(s.oids.size()));
        for (const std::int32_t oid : s.oids)
            Put(bytes, oid);
        for (std::size_t f = 0; f < s.values.Width(); ++f)
        {
            const KeptValues::Column& column = s.values.ColumnAt(f);
            // A column of whole numbers or doubles alone is stored as such, whatever it is kept as.
            bool whole = column.kind == KeptValues::Kind::Whole;
            bool doubles = column.kind == KeptValues::Kind::Double;
            if (column.kind == KeptValues::Kind::Any)
            {
                whole = std::all_of(column.any.begin(), column.any.end(),
                                    [](const FieldValue& v)
                                    { return std::holds_alternative<std::int32_t>(v); });
                doubles = !whole && std::all_of(column.any.begin(), column.any.end(),
                                                [](const FieldValue& v)
                                                { return std::holds_alternative<double>(v); });
            }
            // Saves the tag per value: three whole numbers take 1 + 3 * 4 = 13 bytes this way,
            // against 1 + 3 * 5 = 16 tagged.
            Put(bytes, std::uint8_t{whole ? kWholeNumbers : doubles ? kDoubles : kTagged});
            for (std::size_t r = 0; r < s.oids.size(); ++r)
            {
                const FieldValue v = s.values.At(r, f);
                if (whole)
                    Put(bytes, std::get<std::int32_t>(v));
                else if (doubles)
                    Put(bytes, std::get<double>(v));
                else if (const auto* n = std::get_if<std::int32_t>(&v))
                {
                    Put(bytes, std::uint8_t{kWhole});
                    Put(bytes, *n);
                }
                else if (const auto* d = std::get_if<double>(&v))
                {
                    Put(bytes, std::uint8_t{kDouble});
                    Put(bytes, *d);
                }
                else if (const auto* t = std::get_if<std::u16string>(&v))
                {
                    Put(bytes, std::uint8_t{kText});
                    PutText(bytes, *t);
                }
                else
                    Put(bytes, std::uint8_t{kNull});
            }
        }
    }
    return bytes;
}

// Returns true only if the bytes are one complete, well-formed pack. After a false return sources
// may be partly filled and must not be used.
bool UnpackValues(const std::uint8_t* bytes,
                  std::size_t size,
                  std::vector<PackedSourceValues>* sources)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    // Null with size 0 passes here but is refused below, as even an empty list needs its 4-byte
    // count.
    if (bytes == nullptr && size != 0)
        return false;
    Reader in(bytes, size);
    std::size_t count = 0;
    // A source takes at least its id, flags and two counts.
    if (!in.Count(13, &count))
        return false;
    sources->clear();
    sources->resize(count);
    for (PackedSourceValues& s : *sources)
    {
        std::uint8_t flags = 0;
        std::size_t width = 0;
        // A field name takes at least its 4-byte length, even when empty, which is what bounds
        // width.
        if (!in.Get(&s.sourceId) || !in.Get(&flags) || flags > 1 ||
            !in.Count(sizeof(std::uint32_t), &width))
            return false;
        s.hasShapes = flags == 1;
        s.fields.resize(width);
        for (std::u16string& f : s.fields)
            if (!in.Text(&f))
                return false;
        std::size_t rows = 0;
        if (!in.Count(sizeof(std::int32_t), &rows))
            return false;
        s.oids.resize(rows);
        // An empty vector may give a null data pointer, which memcpy must not get even for 0
        // bytes.
        if (rows != 0)
            std::memcpy(s.oids.data(), in.At(), rows * sizeof(std::int32_t));
        // The result can be ignored: Count has shown that these bytes are there.
        in.Skip(rows * sizeof(std::int32_t));
        // Oids must rise strictly, so a duplicate such as 3, 3 is refused as well as a wrong
        // order.
        for (std::size_t r = 1; r < rows; ++r)
            if (s.oids[r] <= s.oids[r - 1])
                return false;
        s.values.Reset(rows, width);
        for (std::size_t f = 0; f < width; ++f)
        {
            std::uint8_t kind = 0;
            if (!in.Get(&kind))
                return false;
            KeptValues::Column& column = s.values.ColumnAt(f);
            // Kept because the checks below move the reader past the column before its values are
            // copied from here.
            const std::uint8_t* start = in.At();
            if (kind == kWholeNumbers)
            {
                if (rows > in.Left() / 4 || !in.Skip(rows * 4))
                    return false;
                column.kind = KeptValues::Kind::Whole;
                column.wholes.resize(rows);
                if (rows != 0)
                    std::memcpy(column.wholes.data(), start, rows * 4);
            }
            else if (kind == kDoubles)
            {
                if (rows > in.Left() / 8)
                    return false;
                column.kind = KeptValues::Kind::Double;
                column.doubles.resize(rows);
                if (rows != 0)
                    std::memcpy(column.doubles.data(), start, rows * 8);
                in.Skip(rows * 8);
                // A double is finite when its exponent's bits are not all set.
                constexpr std::uint64_t kExponent = std::uint64_t{0x7ff} << 52;
                // Infinity and NaN both have every exponent bit set, so one test finds both,
                // matching what Finite refuses in tagged values.
                bool infinite = false;
                for (const double d : column.doubles)
                    infinite |= (std::bit_cast<std::uint64_t>(d) & kExponent) == kExponent;
                if (infinite)
                    return false;
            }
            else if (kind == kTagged)
            {
                // A column of texts alone (as one-way codes are) is kept as its texts' units.
                bool texts = true;
                std::size_t units = 0;
                // First pass: checks every value and adds up the text units, so the column can be
                // sized once and the second pass can read without tests.
                for (std::size_t r = 0; r < rows; ++r)
                {
                    const std::uint8_t* at = in.At();
                    if (!Tagged(in, nullptr))
                        return false;
                    // The 5 is the tag byte and the 4-byte length: a text of 3 units moves the
                    // reader by 11, and (11 - 5) / 2 = 3.
                    if (*at == kText)
                        units += static_cast<std::size_t>(in.At() - at - 5) / sizeof(char16_t);
                    else
                        texts = false;
                }
                // A single null or number makes the column Any. With no rows it counts as Text,
                // with nothing in it.
                column.kind = texts ? KeptValues::Kind::Text : KeptValues::Kind::Any;
                if (texts)
                {
                    column.units.resize(units);
                    column.ends.resize(rows);
                    std::size_t end = 0;
                    for (std::size_t r = 0; r < rows; ++r)
                    {
                        // Passes the tag, known to be kText for every row here.
                        ++start;
                        const auto length = Take<std::uint32_t>(start);
                        for (std::uint32_t k = 0; k < length; ++k)
                            column.units[end++] = Take<char16_t>(start);
                        column.ends[r] = static_cast<std::uint32_t>(end);
                    }
                }
                else
                {
                    column.any.resize(rows);
                    // Second pass over the bytes from start, which the reader has already left
                    // behind; both must step over values by the same sizes.
                    for (FieldValue& v : column.any)
                        TakeTagged(start, v);
                }
            }
            else
                return false;
        }
    }
    // Bytes left after the last source make the whole input invalid.
    return in.AtEnd();
}
} // namespace rovadel::host::network
