#pragma once

// The values of the edge sources' features that evaluators read, packed into the network's
// packed row (docs/network-format.md, 1.7, values format 1), so that an open takes them in one
// pass instead of reading every feature's row, and kept field by field in the form evaluators read
// them. Plain values, no GDAL.

#include "host/network/NetworkDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::network
{
// The kept values of a source's features, a column for each field: a field whose rows all hold
// whole numbers keeps them as such, one whose rows all hold doubles or all texts likewise, and any
// other keeps each row's value as it is. Read row by row (size, operator[]) they are the rows'
// values.
class KeptValues
{
  public:
    enum class Kind : std::uint8_t
    {
        Whole,
        Double,
        Text,
        Any
    };
    struct Column
    {
        Kind kind = Kind::Whole;
        std::vector<std::int32_t> wholes; // Kind::Whole
        std::vector<double> doubles;      // Kind::Double
        // Kind::Text: the rows' texts one after another, each ending where ends says.
        std::u16string units;
        std::vector<std::uint32_t> ends;
        std::vector<FieldValue> any; // Kind::Any

        std::u16string_view Text(std::size_t row) const
        {
            const std::uint32_t begin = row == 0 ? 0 : ends[row - 1];
            return std::u16string_view(units.data() + begin, ends[row] - begin);
        }
    };

    KeptValues() = default;
    // The values of rows rows of width fields each, row by row (rows * width of them), each
    // field in the tightest column that holds all its rows' values.
    static KeptValues FromRows(std::size_t rows, std::size_t width, std::vector<FieldValue> values);

    std::size_t Rows() const noexcept { return m_rows; }
    std::size_t Width() const noexcept { return m_columns.size(); }
    const Column& ColumnAt(std::size_t column) const { return m_columns[column]; }
    // The value of a row's field, as the row holds it.
    FieldValue At(std::size_t row, std::size_t column) const;
    // The value of a row's field; a typed column's made in scratch.
    const FieldValue* Find(std::size_t row, std::size_t column, FieldValue& scratch) const
    {
        const Column& c = m_columns[column];
        switch (c.kind)
        {
        case Kind::Whole:
            scratch.emplace<std::int32_t>(c.wholes[row]);
            return &scratch;
        case Kind::Double:
            scratch.emplace<double>(c.doubles[row]);
            return &scratch;
        case Kind::Text:
            scratch.emplace<std::u16string>(c.Text(row));
            return &scratch;
        default:
            return &c.any[row];
        }
    }

    // Row by row, Width() values each.
    std::size_t size() const noexcept { return m_rows * m_columns.size(); }
    FieldValue operator[](std::size_t at) const { return At(at / Width(), at % Width()); }
    // The same values, whatever their columns' kinds.
    bool operator==(const KeptValues& other) const;

    // Columns of rows values each, filled by the caller (each holding rows values of its kind).
    void Reset(std::size_t rows, std::size_t width);
    Column& ColumnAt(std::size_t column) { return m_columns[column]; }

  private:
    std::size_t m_rows = 0;
    std::vector<Column> m_columns;
};

// One edge source's features: their object ids (ascending) and, row by row, the values of the
// fields named (folded names, in the order of the source class's fields).
struct PackedSourceValues
{
    std::int32_t sourceId = 0;
    bool hasShapes = false; // a feature of the source has a shape
    std::vector<std::u16string> fields;
    std::vector<std::int32_t> oids;
    KeptValues values; // oids.size() rows of fields.size() values
};

std::vector<std::uint8_t> PackValues(const std::vector<PackedSourceValues>& sources);
// False, for bytes that are not values of the format as PackValues writes them: a count beyond
// the bytes, object ids not ascending, a number that is not finite, bytes left over. A column
// packed as whole numbers or as doubles is kept as such.
bool UnpackValues(const std::uint8_t* bytes,
                  std::size_t size,
                  std::vector<PackedSourceValues>* sources);
} // namespace rovadel::host::network
