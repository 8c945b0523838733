/*
 * Builds the text of where clauses: a quoted name compared with a number, a text or a list of ids.
 * Names and texts share one quoting routine and differ only in the quote unit, so a quote inside
 * either does not end it early.
 */
#include "network/WhereClause.h"

#include "core/TextFormat.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <utility>

namespace
{
// Appends text between two quote units, doubling every quote unit inside.
void AppendQuoted(CMyString& clause, const char16_t* text, char16_t quote)
{
    clause += quote;
    // A null text still gets both quotes, so it comes out empty and the clause keeps its shape.
    if (text != nullptr)
        for (const char16_t* p = text; *p != 0; ++p)
        {
            clause += *p;
            // A quote unit is written twice: O'Neil as a text literal becomes 'O''Neil'.
            if (*p == quote)
                clause += quote;
        }
    clause += quote;
}
} // namespace

void AppendQuotedName(CMyString& clause, const char16_t* name) { AppendQuoted(clause, name, u'"'); }

void AppendTextLiteral(CMyString& clause, const char16_t* text)
{
    AppendQuoted(clause, text, u'\'');
}

CMyString MakeEqualsClause(const char16_t* name, std::int32_t value)
{
    CMyString clause;
    AppendQuotedName(clause, name);
    clause += FormatInvariantString(u" = %i", value);
    return clause;
}

CMyString MakeEqualsClause(const char16_t* name, const char16_t* text)
{
    CMyString clause;
    AppendQuotedName(clause, name);
    clause += u" = ";
    AppendTextLiteral(clause, text);
    return clause;
}

// The ids 3 and 7 give "name" IN (3, 7). An empty or null list answers false and leaves clause as
// it was.
bool MakeIdListClause(const char16_t* name,
                      const std::uint32_t* ids,
                      std::uint32_t count,
                      CMyString& clause)
{
    if (count == 0 || ids == nullptr)
        return false;
    CMyString built;
    AppendQuotedName(built, name);
    // The list in one piece: each id's plain digits, as the invariant "%lu" prints them.
    std::u16string list(u" IN (");
    // Twelve units for each id cover ten digits and the two of the separator; the last one is the
    // closing bracket.
    list.reserve(list.size() + std::size_t{count} * 12 + 1);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i != 0)
            list += u", ";
        char digits[16];
        // The buffer holds the ten digits of 4294967295 with room to spare, so the conversion
        // cannot run out of space. No terminator is written, hence the loop up to end.
        const char* end = std::to_chars(digits, digits + sizeof digits, ids[i]).ptr;
        for (const char* d = digits; d != end; ++d)
            list += static_cast<char16_t>(*d);
    }
    list += u')';
    built += list.c_str();
    clause = std::move(built);
    return true;
}
