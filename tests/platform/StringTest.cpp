/*
 * Checks how message texts are found, filled in and translated, and how environment settings
 * choose the language and the installation folder. A text is looked up by id in a loaded
 * translation, if one is passed, and otherwise in the built-in English table; its arguments then
 * go in either printf style or through numbered inserts. The language and folder tests set
 * environment variables through scoped objects, while the test that switches the C locale puts it
 * back itself, since both are state of the whole process.
 */
#include "platform/qm/String.h"

#include "platform/qm/Locale.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/qm/SxS.h"
#include "support/platform/TempFolder.h"

#include <clocale>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace
{
TEST(MessageCatalogue, BuiltInEnglishTextsAsTheyStand)
{
    qm::String s;
    // A null module selects the built-in English table.
    ASSERT_TRUE(s.LoadStringW(nullptr, qm::IDS_SOLVE_REQUIRED));
    EXPECT_EQ(s, u"Solve required prior to generating directions.");
    // Loading alone leaves the inserts %1 to %3 in the text; only the formatting calls fill them.
    ASSERT_TRUE(s.LoadStringW(nullptr, 121));
    EXPECT_EQ(s, u"Invalid name setup in the directions for the source [%1].\nThe %2 field %3 "
                 u"cannot be found.");
    ASSERT_TRUE(s.LoadStringW(nullptr, 116));
    EXPECT_EQ(s, u"Generating directions for \"%s\"");
    // Every id of the table has a text.
    for (std::uint32_t id = 103; id <= 125; ++id)
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(s.LoadStringW(nullptr, id));
    }
}

TEST(MessageCatalogue, IdOutsideTheTableLoadsNothing)
{
    // Starts with text so that the failed load can be seen to empty the string rather than leave
    // "old" in it.
    qm::String s(u"old");
    EXPECT_FALSE(s.LoadStringW(nullptr, 102));
    EXPECT_TRUE(s.IsEmpty());
    // 126 is one past the last id, as 102 above is one before the first, so both ends of the range
    // are pinned.
    EXPECT_FALSE(s.LoadStringW(nullptr, 126));
    EXPECT_FALSE(s.Format(126, nullptr, u"x"));
}

TEST(String, PrintfStyleTakesUtf16Text)
{
    qm::String s;
    ASSERT_TRUE(s.Format(qm::IDS_CONFIG_FILE_MISSING, nullptr,
                         u"/opt/rovadel/Rovadel/Directions/directions.xml"));
    EXPECT_EQ(s, u"Directions configuration file missing "
                 u"[/opt/rovadel/Rovadel/Directions/directions.xml].");
    ASSERT_TRUE(s.Format(qm::IDS_ALTERNATE_NAME, nullptr, 2));
    EXPECT_EQ(s, u"Alternate2 Name");
    const std::u16string route = u"Route Ä → B";
    // A std::u16string is taken for %s just as a literal is, and characters outside ASCII pass
    // through unchanged.
    ASSERT_TRUE(s.Format(qm::IDS_GENERATING_FOR, nullptr, route));
    EXPECT_EQ(s, u"Generating directions for \"Route Ä → B\"");
}

TEST(String, PrintfConversionsAreLocaleIndependent)
{
    // Copied into a string because later setlocale calls may overwrite the buffer that the
    // returned pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // If this locale is not installed, the call changes nothing and the cases run in the current
    // locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case
    {
        const char16_t* format;
        // An initializer_list does not own its elements. The arrays behind these live as long as
        // the table because the table is brace-initialised in this scope.
        std::initializer_list<qm::FormatArg> args;
        const char16_t* expected;
    };
    // Ties go to the even digit: 0.25 gives 0.2 and 2.5 gives 2. A conversion without an argument
    // writes nothing, so "%d and %d" with only 1 ends after "and ". In "%*d" the first argument,
    // 3, is the width and the second, 5, the value. An unknown conversion such as %z is copied as
    // it stands.
    const Case cases[] = {
        {u"%.2f", {1.005}, u"1.00"}, // the double below 1.005 rounds down
        {u"%.1f", {0.25}, u"0.2"},
        {u"%.0f mi", {2.5}, u"2 mi"},
        {u"%5.1f|", {3.14159}, u"  3.1|"},
        {u"%-4d|", {7}, u"7   |"},
        {u"%04d", {-7}, u"-007"},
        {u"%lu", {4294967295u}, u"4294967295"},
        {u"%ld ms", {12L}, u"12 ms"},
        {u"%X", {255}, u"FF"},
        {u"%g", {0.0001}, u"0.0001"},
        {u"%e", {12345.0}, u"1.234500e+04"},
        {u"%s = %lu\n", {u"DirFacts", 30u}, u"DirFacts = 30\n"},
        {u"%hs", {"narrow"}, u"narrow"},
        {u"%.3s", {u"abcdef"}, u"abc"},
        {u"%c%c", {u'o', u'k'}, u"ok"},
        {u"100%%", {}, u"100%"},
        {u"%d and %d", {1}, u"1 and "},
        {u"%*d", {3, 5}, u"  5"},
        {u"%z", {}, u"%z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(qm::String(c.format).ToUtf8());
        EXPECT_EQ(qm::FormatPrintf(c.format, c.args), c.expected);
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(String, AppendFixedWritesWhatPercentFWrites)
{
    // Both zeros, infinities, NaN and the largest double are included, and values whose rounding
    // carries into the whole part: 999999999.9999999 at six places becomes 1000000000.000000.
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -1.5,
                             1.005,
                             0.0000005,
                             2.5,
                             3.5,
                             1e-300,
                             999999999.9999999,
                             1e9,
                             -1e9 - 0.5,
                             1e21,
                             1e300,
                             -123456.7890125,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values)
        for (const int precision : {-1, 0, 1, 6, 9, 12})
        {
            SCOPED_TRACE(std::to_string(value) + " at " + std::to_string(precision));
            // The text before the number must survive, since AppendFixed adds to the string and
            // does not replace it.
            std::u16string text = u"x=";
            qm::AppendFixed(text, value, precision);
            EXPECT_EQ(text, u"x=" + qm::FormatPrintf(u"%.*f", {precision, value}));
        }
    std::u16string text;
    qm::AppendFixed(text, 1.5);
    EXPECT_EQ(text, u"1.500000");
}

TEST(String, PositionalInsertsLikeFormatMessage)
{
    qm::String field;
    // The second insert is itself a catalogue text, so it is formatted first and passed on as a
    // view; field has to stay alive during the call.
    ASSERT_TRUE(field.Format(qm::IDS_ALTERNATE_NAME, nullptr, 1));
    qm::String s;
    ASSERT_TRUE(s.FormatMessageW(qm::IDS_NAME_FIELD_MISSING, nullptr, u"Streets", field.View(),
                                 u"ALT_NAME1"));
    EXPECT_EQ(s, u"Invalid name setup in the directions for the source [Streets].\nThe Alternate1 "
                 u"Name field ALT_NAME1 cannot be found.");
    ASSERT_TRUE(s.FormatMessageW(qm::IDS_DEFAULT_LANGUAGE_USED, nullptr, u"en-US", u"xx"));
    EXPECT_EQ(s, u"Default en-US language was used for directions because the specified "
                 u"language, xx, was not found.");
    // Inserts in any order, repeated, with a printf conversion, and the escapes.
    EXPECT_EQ(qm::FormatPositional(u"%2-%1-%2 %1!04d!%n%%%t%.%0 ignored", {7, u"b"}),
              u"b-7-b 0007\n%\t.");
    // An insert number beyond the arguments gives empty text, not a failure.
    EXPECT_EQ(qm::FormatPositional(u"[%3]", {u"a"}), u"[]");
    // A percent sign before a character with no meaning here is dropped and the character kept, so
    // %s is no conversion in this style.
    EXPECT_EQ(qm::FormatPositional(u"%s stays", {u"a"}), u"s stays");
}

TEST(MessageCatalogue, OtherLanguageComesFromTheInstallationFolder)
{
    rovadel::test::TempFolder home;
    // Each message is an id, a tab and UTF-8 text. The doubled backslash puts the two characters
    // \n into the file, which the loader turns into a line break. The # line and the line without
    // an id are skipped.
    home.Write("Rovadel/Messages/de.txt",
               "# German messages\n"
               "108\tL\xC3\xB6sen vor dem Erzeugen der Wegbeschreibung erforderlich.\n"
               "121\tQuelle [%1].\\nFeld %3 fehlt.\n"
               "not a line\n");
    rovadel::test::ScopedEnv homeSetting("ROVADEL_HOME", home.Path().string());
    rovadel::test::ScopedEnv language("ROVADEL_LANGUAGE", "de_DE.UTF-8");
    EXPECT_EQ(qm::TOVULocale::GetLangIDString(), u"de");
    EXPECT_EQ(qm::TOVULocale::GetCountryIDString(), u"DE");
    // 1031 is 1 * 1024 + 7: the low ten bits hold the language, 7, which GetLangID returns alone.
    EXPECT_EQ(qm::TOVULocale::GetLocale(), 1031u);
    EXPECT_EQ(qm::TOVULocale::GetLangID(), 7);

    qm::HRESMODULE german = qm::TOVULocale::LoadLocalizedRes(nullptr);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->Language(), "de");
    qm::String s;
    ASSERT_TRUE(s.LoadStringW(german, 108));
    EXPECT_EQ(s, u"Lösen vor dem Erzeugen der Wegbeschreibung erforderlich.");
    // The German text has no %2, so the second argument "-" is left out without an error.
    ASSERT_TRUE(s.FormatMessageW(121, german, u"Streets", u"-", u"NAME"));
    EXPECT_EQ(s, u"Quelle [Streets].\nFeld NAME fehlt.");
    // An id the translation lacks falls back to English.
    ASSERT_TRUE(s.LoadStringW(german, 117));
    EXPECT_EQ(s, u"Initializing");
    // Shows that the English text above came from the fallback and not from the translation.
    EXPECT_FALSE(german->Holds(117));
    qm::TOVULocale::FreeLocalizedRes(german);

    rovadel::test::ScopedEnv french("ROVADEL_LANGUAGE", "fr");
    // The folder has no file for French, so null comes back, and null is also the module that
    // means English.
    EXPECT_EQ(qm::TOVULocale::LoadLocalizedRes(nullptr), nullptr);
}

TEST(SxS, InstallationFolderIsTheSetting)
{
    rovadel::test::ScopedEnv home("ROVADEL_HOME", "/srv/rovadel/");
    // The trailing slash of the setting is cut off.
    EXPECT_EQ(qm::TOVUSxS::GetCurrentInstallDir(), u"/srv/rovadel");
    const qm::SxSInstallation installation = qm::TOVUSxS::GetCurrentInstallation();
    // A folder taken from the setting brings no product or version with it.
    EXPECT_TRUE(installation.Product.empty() && installation.Version.empty());
    rovadel::test::ScopedEnv unset("ROVADEL_HOME", "");
    EXPECT_FALSE(qm::TOVUSxS::GetCurrentInstallDir().empty());
}

TEST(Locale, PosixLocaleMeansUsEnglish)
{
    rovadel::test::ScopedEnv language("ROVADEL_LANGUAGE", "C");
    EXPECT_EQ(qm::TOVULocale::GetLangIDString(), u"en");
    EXPECT_EQ(qm::TOVULocale::GetCountryIDString(), u"US");
    // 1033 is 1 * 1024 + 9, with 9 as the language part for English.
    EXPECT_EQ(qm::TOVULocale::GetLocale(), 1033u);
}
} // namespace
