// Where clauses and postfix clauses of the geodatabase. Besides surviving any text, the filter
// must agree with its own shortcuts: every row a clause matches is among the ids the id shortcut
// would read and holds one of the key values the index shortcut would look up, so that a read
// through either shortcut answers what a scan of every row answers.

#include "geodatabase/WhereClause.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using rovadel::host::gdb::FieldLookup;
using rovadel::host::gdb::FilterValue;
using rovadel::host::gdb::RowValues;
using rovadel::host::gdb::WhereFilter;

// Host positions: 0 ObjectID, 1 Name (text), 2 Kind (integer), 3 Length (double), 4 Level
// (integer, often null).
struct Row
{
    std::int64_t id;
    FilterValue name;
    FilterValue kind;
    FilterValue length;
    FilterValue level;
};

FilterValue Number(double v)
{
    FilterValue f = FilterValue::Of(v);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    f.text = text;
    return f;
}

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {1, FilterValue::Of(std::string("Main Street")), Number(1), Number(120.0), Number(0)},
        {2, FilterValue::Of(std::string("North Ramp")), Number(2), Number(15.5), FilterValue::Null()},
        {3, FilterValue::Of(std::string("O'Brien Way")), Number(1), Number(300.0), Number(-1)},
        {4, FilterValue::Of(std::string("")), Number(2), Number(0.0), Number(1)},
        {5, FilterValue::Null(), FilterValue::Null(), Number(-0.0), FilterValue::Null()},
        {7, FilterValue::Of(std::string("7")), Number(-3), Number(1e300), Number(2)},
    };
    return rows;
}

const FieldLookup& Fields()
{
    static const FieldLookup fields{
        [](std::string_view name) -> int
        {
            const char* names[] = {"objectid", "name", "kind", "length", "level"};
            std::string folded(name);
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (int i = 0; i < 5; ++i)
                if (folded == names[i])
                    return i;
            return -1;
        },
        [](int position) { return position == 1; }};
    return fields;
}

FilterValue ValueAt(const Row& row, int position)
{
    switch (position)
    {
    case 0:
        return Number(static_cast<double>(row.id));
    case 1:
        return row.name;
    case 2:
        return row.kind;
    case 3:
        return row.length;
    case 4:
        return row.level;
    default:
        std::abort(); // the filter asked for a position it was never given
    }
}

bool IsIntegerField(int position) { return position == 2 || position == 4; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view clause(reinterpret_cast<const char*>(data), size);
    try
    {
        (void)rovadel::host::gdb::ParsePostfix(clause, Fields());
    }
    catch (const std::runtime_error&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    WhereFilter filter;
    try
    {
        filter = WhereFilter::Parse(clause, Fields());
    }
    catch (const std::runtime_error&)
    {
        return 0; // refused: an expected outcome
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    for (const int position : filter.Fields())
        if (position < 0 || position > 4)
            std::abort();
    const auto ids = filter.CandidateIds(0);
    const auto keys = filter.KeyCandidates(IsIntegerField);
    if (keys && !IsIntegerField(keys->position))
        std::abort();
    for (const Row& row : Rows())
    {
        const RowValues values = [&](int position) { return ValueAt(row, position); };
        if (!filter.Matches(values))
            continue;
        if (filter.MatchesAll())
            continue;
        // The id shortcut reads only the candidate ids.
        if (ids && !std::binary_search(ids->begin(), ids->end(), row.id))
            std::abort();
        // The key shortcut reads the rows whose integer key equals a whole candidate value.
        if (keys)
        {
            const FilterValue key = ValueAt(row, keys->position);
            const bool found =
                key.kind == FilterValue::Kind::Number &&
                std::any_of(keys->values.begin(), keys->values.end(),
                            [&](double v)
                            {
                                return v == std::floor(v) && std::fabs(v) <= 9.0e18 &&
                                       static_cast<std::int64_t>(v) ==
                                           static_cast<std::int64_t>(key.number);
                            });
            if (!found)
                std::abort();
        }
    }
    return 0;
}
