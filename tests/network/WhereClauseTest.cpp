// Where clauses built from names and values that may come from data.

#include "network/WhereClause.h"

#include "core/ThreadLocale.h"
#include "support/core/ScopedThreadLocale.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Copies into a string so that comparisons look at the characters and not at addresses.
std::u16string Text(const CMyString& s) { return s.GetText(); }

using rovadel::test::ScopedThreadLocale;
} // namespace

TEST(WhereClause, NamesAndTextValuesAreQuotedWhateverTheyHold)
{
    // Each kind of quote is doubled only where it delimits: double quotes within a name, single
    // quotes within a value. So odd"name becomes "odd""name", while say "hi" stays as it is
    // between single quotes.
    const struct
    {
        const char16_t* name;
        const char16_t* value;
        const char16_t* clause;
    } cases[] = {
        {u"Name", u"Main Street", u"\"Name\" = 'Main Street'"},
        {u"Street Name", u"O'Brien", u"\"Street Name\" = 'O''Brien'"},
        {u"odd\"name", u"say \"hi\"", u"\"odd\"\"name\" = 'say \"hi\"'"},
        {u"Name", u"x' OR 'a' = 'a", u"\"Name\" = 'x'' OR ''a'' = ''a'"},
        {u"Name", u"", u"\"Name\" = ''"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(
            std::string(c.clause, c.clause + std::char_traits<char16_t>::length(c.clause)));
        EXPECT_EQ(Text(MakeEqualsClause(c.name, c.value)), c.clause);
    }
}

TEST(WhereClause, NumbersAreWrittenLocaleIndependently)
{
    // The last id is the largest 32-bit unsigned number; written as a signed one it would come out
    // as -1.
    const std::uint32_t ids[] = {7, 1234567, 4294967295u};
    CMyString clause;
    CMyString equals;
    {
        // Covers only the building of the clauses; the comparisons run after the scope has ended.
        const ScopedThreadLocale arabic("ar", "EG");
        ASSERT_TRUE(arabic.Ok());
        ASSERT_TRUE(MakeIdListClause(u"ObjectID", ids, 3, clause));
        equals = MakeEqualsClause(u"Sequence", -12000);
    }
    EXPECT_EQ(Text(clause), u"\"ObjectID\" IN (7, 1234567, 4294967295)");
    EXPECT_EQ(Text(equals), u"\"Sequence\" = -12000");
}

TEST(WhereClause, AnEmptyIdListMakesNoClause)
{
    // Filled beforehand to show that a refused list leaves the caller's string alone.
    CMyString clause(u"unchanged");
    EXPECT_FALSE(MakeIdListClause(u"ObjectID", nullptr, 0, clause));
    EXPECT_EQ(Text(clause), u"unchanged");
}
