// Where clauses and postfix clauses: what the geodatabase refuses.

#include "GeodatabaseFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rovadel::host::gdbtest
{
namespace
{
class WhereClauses : public Geodatabase
{
};

TEST_P(WhereClauses, InjectionAttemptsAreRefusedAndChangeNothing)
{
    auto fc = CreateStreets();
    LoadStreets(fc.Get());
    const char16_t* refused[] = {
        u"Name = 'x'; DROP TABLE Streets",
        u"Name = 'a' OR 1 = 1 --",
        u"Kind = (SELECT 1)",
        u"Kind IN (SELECT Kind FROM Streets)",
        u"Name LIKE 'M%'",
        u"Level IS NULL",
        u"Nope = 1",
        u"Kind = 'two'",
        u"Name = 'unterminated",
        u"Kind = 1 AND",
        u"(Kind = 1",
        u"Kind == 1",
        u"Shape = 1",
    };
    for (const char16_t* clause : refused)
    {
        SCOPED_TRACE(std::string(clause, clause + std::char_traits<char16_t>::length(clause)));
        Where(fc.Get(), clause, u"", GDB_E_INVALID_WHERE);
        EXPECT_FALSE(LastGeodatabaseError().empty());
    }
    // Text inside quotes is only ever a value.
    EXPECT_EQ((std::vector<std::int32_t>{}),
              Where(fc.Get(), u"Name = 'x''; DROP TABLE Streets; --'"));
    const char16_t* badPostfix[] = {u"ORDER BY Length; DELETE FROM Streets", u"GROUP BY Kind",
                                    u"ORDER BY Nope"};
    for (const char16_t* postfix : badPostfix)
        Where(fc.Get(), u"", postfix, GDB_E_INVALID_WHERE);
    EXPECT_EQ(5u, Where(fc.Get(), u"").size());
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A quoted text that is not a finite number never equals a number field's value: 'nan' no longer
// matches every row (NaN compared neither less nor greater, so "equal").
TEST_P(WhereClauses, TextThatIsNotAFiniteNumberNeverEqualsANumber)
{
    auto fc = CreateStreets();
    LoadStreets(fc.Get());
    const std::vector<std::int32_t> none;
    const std::vector<std::int32_t> all{1, 2, 3, 4, 5};
    struct Case
    {
        const char16_t* clause;
        std::vector<std::int32_t> ids;
    };
    const Case cases[] = {
        {u"Length = 'nan'", none},         {u"Length <> 'nan'", all},
        {u"Length < 'inf'", none},         {u"Length >= '-inf'", none},
        {u"Length = '1e400'", none},       {u"Kind IN ('nan', 2)", {2, 4}},
        {u"Kind NOT IN ('nan')", all},     {u"ObjectID = 'nan'", none},
        {u"ObjectID <> 'NaN'", all},       {u"Length = '42'", {5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.clause, c.clause + std::char_traits<char16_t>::length(c.clause)));
        std::vector<std::int32_t> ids = Where(fc.Get(), c.clause);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
}

// The reads that look up ids or an integer key first answer exactly what a scan of every row
// answers: each clause is run as it stands and as "(clause) OR 1 = 0", which only a scan can read.
TEST_P(WhereClauses, IdAndKeyShortcutsAnswerWhatTheScanAnswers)
{
    auto fc = CreateStreets();
    LoadStreets(fc.Get());
    const char* clauses[] = {
        "ObjectID = 3",
        "ObjectID = '3'",
        "ObjectID = 3.0",
        "ObjectID = 3.5",
        "ObjectID = -0",
        "ObjectID = 'nan'",
        "ObjectID = 'inf'",
        "ObjectID = '1e400'",
        "ObjectID = 9007199254740993",
        "3 = ObjectID",
        "ObjectID IN (1, 'nan', 4, 4, 99)",
        "ObjectID IN ('2', 2.5)",
        "ObjectID = 2 AND Kind = 2",
        "ObjectID = 2 AND Kind = 1",
        "Kind = 2 AND ObjectID IN (1, 2, 4)",
        "Kind = 1",
        "Kind = '1'",
        "Kind = 1.5",
        "Kind = 'nan'",
        "Kind IN (2, 'inf', 7)",
        "Kind IN (-1)",
        "Level = 0",
        "NOT ObjectID = 3",
    };
    for (const char* clause : clauses)
    {
        SCOPED_TRACE(clause);
        std::vector<std::int32_t> shortcut = Where(fc.Get(), Wide(clause).c_str());
        std::vector<std::int32_t> scan =
            Where(fc.Get(), Wide("(" + std::string(clause) + ") OR 1 = 0").c_str());
        std::sort(shortcut.begin(), shortcut.end());
        std::sort(scan.begin(), scan.end());
        EXPECT_EQ(shortcut, scan);
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, WhereClauses, ::testing::Values(false));
} // namespace
} // namespace rovadel::host::gdbtest
