#pragma once

// The where clauses and postfix clauses the geodatabase accepts, parsed into a structured filter
// with bound values and evaluated over rows by the geodatabase itself (no SQL text is ever built
// from them).
//
// Grammar (keywords in any letter case):
//   clause    := [ or ]
//   or        := and { OR and }
//   and       := unary { AND unary }
//   unary     := NOT unary | '(' or ')' | predicate
//   predicate := operand compare operand | operand [NOT] IN '(' literal { ',' literal } ')'
//   compare   := '=' | '<>' | '!=' | '<' | '<=' | '>' | '>='
//   operand   := name | literal
//   literal   := [ '-' | '+' ] number | 'text' ('' for a quote)
//   name      := letter-or-'_' { letter | digit | '_' } | '"' { any but '"' | '""' } '"'
// A name must be a field of the table. A null value satisfies no comparison (as in SQL).
//   postfix   := [ ORDER BY name [ASC | DESC] { ',' name [ASC | DESC] } ]

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::gdb
{
// A value as the filter sees it.
struct FilterValue
{
    enum class Kind
    {
        Null,
        Number,
        Text
    };
    Kind kind = Kind::Null;
    double number = 0.0;
    std::string text; // text values; for number literals their written form

    static FilterValue Null() { return {}; }
    static FilterValue Of(double v)
    {
        FilterValue f;
        f.kind = Kind::Number;
        f.number = v;
        return f;
    }
    static FilterValue Of(std::string v)
    {
        FilterValue f;
        f.kind = Kind::Text;
        f.text = std::move(v);
        return f;
    }
};

// Answers the host position of a field name (-1 when the table has none) and whether it is text.
struct FieldLookup
{
    std::function<int(std::string_view name)> position;
    std::function<bool(int position)> isText;
};

// The value of the field at a host position in the row being tested.
using RowValues = std::function<FilterValue(int position)>;

class WhereFilter
{
  public:
    // Parses clause (UTF-8); GdbError GDB_E_INVALID_WHERE naming the fault otherwise.
    static WhereFilter Parse(std::string_view clause, const FieldLookup& fields);

    WhereFilter();
    ~WhereFilter();
    WhereFilter(WhereFilter&&) noexcept;
    WhereFilter& operator=(WhereFilter&&) noexcept;

    // True when the clause was empty.
    bool MatchesAll() const;
    bool Matches(const RowValues& row) const;
    // The host positions the clause reads.
    std::vector<int> Fields() const;
    // When every row the clause selects must have one of a few ids at position idPosition (the
    // clause is "id = n", "id IN (...)" or a conjunction holding one), those ids, ascending and
    // without repeats.
    std::optional<std::vector<std::int64_t>> CandidateIds(int idPosition) const;

    // When every row the clause selects must hold one of a few numbers in one field (a term
    // "field = n" or "field IN (...)" alone or inside the top-level AND) whose position usable
    // accepts, that position and those numbers.
    struct KeyMatch
    {
        int position;
        std::vector<double> values;
    };
    std::optional<KeyMatch> KeyCandidates(const std::function<bool(int)>& usable) const;

    struct Node;

  private:
    std::unique_ptr<Node> m_root;
};

struct SortKey
{
    int position;
    bool descending;
};

// Parses a postfix clause; GdbError GDB_E_INVALID_WHERE otherwise.
std::vector<SortKey> ParsePostfix(std::string_view clause, const FieldLookup& fields);

// The cursor order of two rows by their values of the sort keys (nulls first, then numbers or
// texts, each key ascending or descending), ties by object id.
bool SortsBefore(const std::vector<FilterValue>& a,
                 std::int64_t aId,
                 const std::vector<FilterValue>& b,
                 std::int64_t bId,
                 const std::vector<SortKey>& order);
} // namespace rovadel::host::gdb
