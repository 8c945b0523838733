/*
 * Answers whether a word is one of SQLite's keywords without calling SQLite. The list of words is
 * turned at compile time into a hash table of 512 slots; a lookup puts the word in capitals,
 * hashes it and goes from slot to slot until it meets the word or an empty slot. Building and
 * looking up must share the same hash and the same step, or words in the list are missed.
 */
#include "SqliteKeywords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rovadel::host::gdb
{
namespace
{
// In byte order, as SQLite's documentation lists them.
constexpr std::array<std::string_view, 147> kKeywords = {
    "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC",
    "ATTACH", "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST",
    "CHECK", "COLLATE", "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS",
    "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT",
    "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH", "DISTINCT", "DO", "DROP", "EACH",
    "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL",
    "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL", "GENERATED", "GLOB",
    "GROUP", "GROUPS", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED",
    "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY",
    "LAST", "LEFT", "LIKE", "LIMIT", "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT", "NOTHING",
    "NOTNULL", "NULL", "NULLS", "OF", "OFFSET", "ON", "OR", "ORDER", "OTHERS", "OUTER", "OVER",
    "PARTITION", "PLAN", "PRAGMA", "PRECEDING", "PRIMARY", "QUERY", "RAISE", "RANGE", "RECURSIVE",
    "REFERENCES", "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RETURNING",
    "RIGHT", "ROLLBACK", "ROW", "ROWS", "SAVEPOINT", "SELECT", "SET", "TABLE", "TEMP",
    "TEMPORARY", "THEN", "TIES", "TO", "TRANSACTION", "TRIGGER", "UNBOUNDED", "UNION", "UNIQUE",
    "UPDATE", "USING", "VACUUM", "VALUES", "VIEW", "VIRTUAL", "WHEN", "WHERE", "WINDOW", "WITH",
    "WITHOUT",
};
// The lookup would work with any order; this only holds the list to the one stated above.
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end()));

// The keywords by a hash of a word in capitals (open addressing, a slot holds a keyword's place
// + 1), so that a word is looked up with one or two compares.
constexpr std::size_t kSlots = 512;

// Needs at least one character, as it reads the first, the middle and the last. AS gives 65 * 31 +
// 83 * 7 + 83 + 2 * 101 = 2881, which is slot 321.
constexpr std::size_t SlotOf(std::string_view upper) noexcept
{
    const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(upper[i])); };
    return (at(0) * 31 + at(upper.size() - 1) * 7 + at(upper.size() / 2) + upper.size() * 101) %
           kSlots;
}

constexpr auto kSlotted = []
{
    std::array<std::uint8_t, kSlots> slots{};
    for (std::size_t k = 0; k < kKeywords.size(); ++k)
    {
        std::size_t s = SlotOf(kKeywords[k]);
        while (slots[s] != 0)
            s = (s + 1) % kSlots;
        // Zero marks an empty slot, so places count from 1; a byte has room for 255 of them.
        slots[s] = static_cast<std::uint8_t>(k + 1);
    }
    return slots;
}();
} // namespace

bool IsSqliteKeyword(std::string_view word) noexcept
{
    constexpr std::size_t kLongest = 17; // CURRENT_TIMESTAMP
    if (word.size() < 2 || word.size() > kLongest)
        return false; // no keyword is of one letter
    char upper[kLongest];
    for (std::size_t i = 0; i < word.size(); ++i)
    {
        const char c = word[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view asked(upper, word.size());
    // Comes to an end for any word, as 147 keywords leave most of the 512 slots empty.
    for (std::size_t s = SlotOf(asked); kSlotted[s] != 0; s = (s + 1) % kSlots)
        if (kKeywords[kSlotted[s] - 1u] == asked)
            return true;
    return false;
}
} // namespace rovadel::host::gdb
