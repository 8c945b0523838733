// Where clauses and postfix clauses: what the geodatabase refuses.

#include "GeodatabaseFixture.h"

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

INSTANTIATE_TEST_SUITE_P(Storage, WhereClauses, ::testing::Values(false));
} // namespace
} // namespace rovadel::host::gdbtest
