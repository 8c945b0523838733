/*
 * Checks how the directions configuration is found, loaded and, on failure, described. The fixture
 * ConfigurationTree makes a temporary installation whose Rovadel/Directions folder the tests fill
 * with files. FindDirectionsConfigFiles looks up the two file paths, LoadDirectionsConfig parses
 * the styles and then opens the languages, and OpenDirectionsLanguages opens the languages alone.
 * Lookup and opening report failure by HRESULT, while loading throws dirgen_xml_error, which
 * DescribeConfigError turns into text. A broken language file other than the default does not fail
 * the load; it gives a warning when that language is asked for.
 */
#include "ParsedConfig.h"
#include "com/Module.h"
#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigInstructionsI.h"
#include "config/CDirConfigLandmarksRecognitionI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirConfigTokenI.h"
#include "config/CDirLanguagesI.h"
#include "config/CNamesSetupI.h"
#include "core/dirgen_xml_error.h"
#include "platform/win/System.h"
#include "support/config/InstallationFolder.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{

using rovadel::test::DirectionsFileBuilder;
using rovadel::test::InstallationFolder;
using rovadel::test::LanguageFile;
using rovadel::test::StyleBuilder;
using rovadel::test::TempFolder;
using rovadel::test::ToUtf16;
using rovadel::test::ToUtf8;
using testing::UnorderedElementsAre;

// A temporary installation with a "Rovadel/Directions" folder.
class ConfigurationTree : public testing::Test
{
  protected:
    ConfigurationTree() : m_installation(m_folder.Path()) {}

    void Write(const std::string& name, const std::string& text) const
    {
        m_folder.Write("Rovadel/Directions/" + name, text);
    }
    // Builds the path without looking whether the file exists; tests use it for absent files too.
    std::string PathOf(const std::string& name) const
    {
        return (m_folder.Path() / "Rovadel" / "Directions" / name).string();
    }

    // The standard tree: both files, a "de" and an "en-US" language, a folder without a file and
    // a plain file.
    void WriteStandardTree() const
    {
        Write("directions.xml", DirectionsFileBuilder().Build());
        // The German and the default file give different text for Turn, which shows later which
        // file an answer came from.
        Write("resources.xml", LanguageFile("en", R"(<String id="Turn">{Turn}</String>)"));
        Write("de/resources.xml", LanguageFile("de", R"(<String id="Turn">{Abbiegen}</String>)"));
        Write("en-US/resources.xml", LanguageFile("en-US"));
        Write("fr/readme.txt", "no language file");
        Write("notes.txt", "a plain file");
    }

  private:
    // Has to stay ahead of m_installation, which is built from its path: members are created in
    // this order and destroyed in reverse.
    TempFolder m_folder;
    InstallationFolder m_installation;
};

const char* const kMissing = "Directions configuration file missing [%s].";

// Puts the path in place of the two characters "%s". The placeholder has to be in the text, or
// replace would throw on the position that find returns.
std::string MissingMessage(const std::string& path)
{
    std::string message = kMissing;
    message.replace(message.find("%s"), 2, path);
    return message;
}

TEST_F(ConfigurationTree, BothFilesFoundInRovadelDirections)
{
    WriteStandardTree();
    qm::String directions;
    qm::String resources;
    qm::String message;
    ASSERT_EQ(FindDirectionsConfigFiles(directions, resources, &message), S_OK);
    EXPECT_EQ(directions.ToUtf8(), PathOf("directions.xml"));
    EXPECT_EQ(resources.ToUtf8(), PathOf("resources.xml"));
}

TEST_F(ConfigurationTree, MissingFileGivesItsHResultAndMessageNamingThePath)
{
    struct Case
    {
        std::vector<std::string> present;
        const char* missing;
    };
    // directions.xml is looked for first, so it is the one named when both are missing. File names
    // are compared with case, so Directions.xml does not count.
    const Case cases[] = {
        {{}, "directions.xml"},
        {{"resources.xml"}, "directions.xml"},
        {{"directions.xml"}, "resources.xml"},
        {{"Directions.xml", "resources.xml"}, "directions.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.missing);
        // Each case gets an installation of its own, so files from one case cannot satisfy the
        // next.
        TempFolder folder;
        InstallationFolder installation(folder.Path());
        for (const std::string& name : c.present)
            folder.Write("Rovadel/Directions/" + name, "<Directions/>");
        // Marks both results, to show that failure leaves them alone, even when directions.xml was
        // found and just resources.xml is missing.
        qm::String directions(u"untouched");
        qm::String resources(u"untouched");
        qm::String message;
        // The number is written out here and the constant is used further down, so the two are
        // held to the same value.
        EXPECT_EQ(FindDirectionsConfigFiles(directions, resources, &message),
                  static_cast<HRESULT>(0x80045029u));
        EXPECT_EQ(message.ToUtf8(),
                  MissingMessage((folder.Path() / "Rovadel" / "Directions" / c.missing).string()));
        EXPECT_EQ(directions, u"untouched");
        EXPECT_EQ(resources, u"untouched");
        // Without a message object the answer is the same.
        EXPECT_EQ(FindDirectionsConfigFiles(directions, resources),
                  DIRECTIONS_E_CONFIG_FILE_MISSING);
    }
}

TEST_F(ConfigurationTree, MissingFileMessageComesFromTheLocalisedCatalogue)
{
    // The test writes no files, so the lookup fails at directions.xml and takes its text from the
    // catalogue set here.
    const qm::MessageCatalogue german(
        "de", {{qm::IDS_CONFIG_FILE_MISSING, u"Konfigurationsdatei fehlt [%s]."}});
    const qm::HRESMODULE previous = rovadel::com::SetResourceModule(&german);
    qm::String directions;
    qm::String resources;
    qm::String message;
    const HRESULT hr = FindDirectionsConfigFiles(directions, resources, &message);
    // Restored before german goes out of scope, as the module set above points to it, and before
    // the checks.
    rovadel::com::SetResourceModule(previous);
    EXPECT_EQ(hr, DIRECTIONS_E_CONFIG_FILE_MISSING);
    EXPECT_EQ(message.ToUtf8(), "Konfigurationsdatei fehlt [" + PathOf("directions.xml") + "].");
}

TEST_F(ConfigurationTree, LoadReadsStylesAndListsTheLanguages)
{
    WriteStandardTree();
    CMyUnkPtr<CDirConfigI> config;
    std::vector<SDirConfigParseError> errors;
    // errors collects what the parser reports while reading the styles; the standard tree must
    // leave it empty.
    LoadDirectionsConfig(ToUtf16(PathOf("directions.xml")).c_str(),
                         ToUtf16(PathOf("resources.xml")).c_str(), config, &errors);
    ASSERT_TRUE(config);
    EXPECT_TRUE(errors.empty());

    CMyUnkPtr<CDirConfigStylesI> styles;
    config->GetStyles(styles);
    CMyUnkPtr<CDirConfigStyleI> style;
    styles->GetDefaultStyle(style);
    ASSERT_TRUE(style);
    EXPECT_EQ(ToUtf8(style->GetId()), "Default");

    CMyUnkPtr<CDirLanguagesI> languages;
    config->GetLanguages(languages);
    ASSERT_TRUE(languages);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < languages->GetCount(); ++i)
        names.push_back(ToUtf8(languages->GetName(static_cast<std::int32_t>(i))));
    EXPECT_THAT(names, UnorderedElementsAre("de", "en-US", "en"));
    EXPECT_EQ(names.back(), "en");
    EXPECT_EQ(ToUtf8(FindClosestLanguage(languages, u"de-CH")), "de");
    EXPECT_EQ(ToUtf8(FindClosestLanguage(languages, u"en-US")), "en-US");
    EXPECT_EQ(ToUtf8(FindClosestLanguage(languages, u"en-GB")), "en");

    CMyUnkPtr<CDirConfigResourceI> german;
    // GetResources wants a name as listed, so the request de-CH first goes through
    // FindClosestLanguage, which gives de.
    ASSERT_EQ(languages->GetResources(FindClosestLanguage(languages, u"de-CH"), german), 1u);
    const char16_t* text = nullptr;
    ASSERT_EQ(german->GetString(u"Turn", text), 1u);
    EXPECT_EQ(ToUtf8(text), "{Abbiegen}");
}

TEST_F(ConfigurationTree, FileWithoutDefaultStyleFailsBeforeTheLanguages)
{
    Write("directions.xml",
          DirectionsFileBuilder().Style(StyleBuilder("Car").WithoutDefault()).Build());
    CMyUnkPtr<CDirConfigI> config;
    std::vector<SDirConfigParseError> errors;
    try
    {
        // resources.xml does not exist: the styles fail first.
        LoadDirectionsConfig(ToUtf16(PathOf("directions.xml")).c_str(),
                             ToUtf16(PathOf("resources.xml")).c_str(), config, &errors);
        FAIL() << "loaded";
    }
    catch (const dirgen_xml_error& error)
    {
        EXPECT_EQ(ToUtf8(error.message()), "Default style is absent or not parsed.");
        // what() holds the file path and the element path, and message() the reason alone.
        EXPECT_EQ(std::string(error.what()), PathOf("directions.xml") + " :/Settings/Styles");
    }
    EXPECT_FALSE(config);
    // The error that ends the load is thrown and also entered in the list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(ToUtf8(errors[0].message), "Default style is absent or not parsed.");
}

// The load asks for the default language at once, so a bad default file ends it here instead of
// showing up later as an empty list.
TEST_F(ConfigurationTree, UnparsableDefaultResourcesFailTheLoadInsteadOfLeavingNoLanguage)
{
    struct Case
    {
        const char* resources;
        const char* message;
        // Element path below the Directions root, as it follows the file path in what().
        const char* path;
    };
    const Case cases[] = {
        {R"(<Directions><Language description="no id"/></Directions>)",
         "Attribute \"id\" is absent.", "/Language"},
        {R"(<Directions><Language id="en"><Strings><String>x</String></Strings></Language>)"
         R"(</Directions>)",
         "Attribute \"id\" is absent.", "/Language/Strings/String"},
        {R"(<Directions><Strings/></Directions>)", "Cannot find child element \"Language\".", ""},
    };
    // Written once: the cases replace resources.xml alone, so the styles stay valid and the error
    // must come from the languages.
    WriteStandardTree();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resources);
        Write("resources.xml", c.resources);
        CMyUnkPtr<CDirConfigI> config;
        try
        {
            LoadDirectionsConfig(ToUtf16(PathOf("directions.xml")).c_str(),
                                 ToUtf16(PathOf("resources.xml")).c_str(), config);
            ADD_FAILURE() << "loaded";
        }
        catch (const dirgen_xml_error& error)
        {
            EXPECT_EQ(ToUtf8(error.message()), c.message);
            EXPECT_EQ(std::string(error.what()), PathOf("resources.xml") + " :" + c.path);
        }
        EXPECT_FALSE(config);
    }

    // Without a Language id the languages cannot even be listed.
    Write("resources.xml", cases[0].resources);
    CMyUnkPtr<CDirLanguagesI> languages;
    // A default file that exists but cannot be used gives E_FAIL; an absent file has its own code.
    EXPECT_EQ(OpenDirectionsLanguages(languages), E_FAIL);
    EXPECT_FALSE(languages);
}

TEST_F(ConfigurationTree, OpenLanguagesNeverReadsDirectionsButNeedsIt)
{
    WriteStandardTree();
    // Opening the languages checks that this file exists but does not parse it, so text that is
    // not XML does no harm.
    Write("directions.xml", "this is not XML");
    CMyUnkPtr<CDirLanguagesI> languages;
    ASSERT_EQ(OpenDirectionsLanguages(languages), S_OK);
    ASSERT_TRUE(languages);
    EXPECT_EQ(languages->GetCount(), 3u);
    CMyUnkPtr<CDirConfigResourceI> resources;
    ASSERT_EQ(languages->GetDefaultResources(resources), 1u);
    EXPECT_EQ(ToUtf8(resources->GetId()), "en");

    std::filesystem::remove(PathOf("directions.xml"));
    CMyUnkPtr<CDirLanguagesI> none;
    EXPECT_EQ(OpenDirectionsLanguages(none), DIRECTIONS_E_CONFIG_FILE_MISSING);
    EXPECT_FALSE(none);
}

// A file that cannot be read or used is described with its path and the place in it: the line
// and column with the XML parser's message, or the element path with the reader's. This is what
// the error information of a failed load carries. A broken file used to give only "the
// directions configuration cannot be read".
TEST_F(ConfigurationTree, BrokenFileIsDescribedWithItsPathAndThePlaceInIt)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string text;
        std::string place; // what follows the file's path
        // Line that error.line() must give, counted from 1; 0 marks an error found by the reader
        // after parsing, which has an element path instead.
        std::uint64_t line;
    };
    const Case cases[] = {
        {"directions.xml not well-formed", "directions.xml",
         "<Directions>\n  <Settings>\n</Directions>\n", ":3:", 3},
        {"directions.xml without a default style", "directions.xml",
         DirectionsFileBuilder().Style(StyleBuilder("Car").WithoutDefault()).Build(),
         ": /Settings/Styles: Default style is absent or not parsed.", 0},
        {"resources.xml cut short", "resources.xml", "<Directions>\n<Language id=\"en\">\n",
         ":3:", 3},
        {"resources.xml without a language id", "resources.xml",
         R"(<Directions><Language description="no id"/></Directions>)",
         ": /Language: Attribute \"id\" is absent.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rewrites the whole tree, which undoes the file broken by the case before.
        WriteStandardTree();
        Write(c.file, c.text);
        CMyUnkPtr<CDirConfigI> config;
        try
        {
            LoadDirectionsConfig(ToUtf16(PathOf("directions.xml")).c_str(),
                                 ToUtf16(PathOf("resources.xml")).c_str(), config);
            ADD_FAILURE() << "loaded";
        }
        catch (const dirgen_xml_error& error)
        {
            EXPECT_EQ(ToUtf8(error.file()), PathOf(c.file));
            EXPECT_EQ(error.line(), c.line);
            const std::string description = ToUtf8(DescribeConfigError(error));
            // Compares just the start, so that the parser's own wording is not tied down in the
            // table.
            EXPECT_TRUE(description.starts_with(PathOf(c.file) + c.place)) << description;
            if (c.line > 0)
            {
                // "<file>:<line>:<column>: " and the parser's own words.
                EXPECT_FALSE(error.message().empty());
                // The column is taken from the error itself, so this checks how the text is put
                // together and not the column's value.
                EXPECT_TRUE(description.ends_with(std::to_string(error.column()) + ": " +
                                                  ToUtf8(error.message())))
                    << description;
            }
        }
    }

    try
    {
        CMyUnkPtr<CDirConfigStylesI> styles;
        // With no file there is neither a line nor an element path, and the reason follows the
        // file path directly.
        ParseStylesFile(ToUtf16(PathOf("nowhere.xml")).c_str(), styles);
        ADD_FAILURE() << "parsed";
    }
    catch (const dirgen_xml_error& error)
    {
        EXPECT_EQ(ToUtf8(DescribeConfigError(error)), PathOf("nowhere.xml") + ": File not found");
    }
}

// Another language's file is read when the language is first asked for; when it cannot be read
// the language is not used, as before, and the user is now told why, once.
TEST_F(ConfigurationTree, LanguageFileThatCannotBeReadIsWarnedAboutOnce)
{
    WriteStandardTree();
    Write("de/resources.xml", "<Directions>\n<Language id=\"de\">\n");
    CMyUnkPtr<CDirConfigI> config;
    // Succeeds although the German file is cut short, since the load lists that language but does
    // not read its file.
    LoadDirectionsConfig(ToUtf16(PathOf("directions.xml")).c_str(),
                         ToUtf16(PathOf("resources.xml")).c_str(), config);
    ASSERT_TRUE(config);
    CMyUnkPtr<CDirLanguagesI> languages;
    config->GetLanguages(languages);
    ASSERT_TRUE(languages);

    // Starts after the load, so that what is counted is output from the two requests.
    const rovadel::win::DebugOutputCapture capture;
    // Both requests fail in the same way, but the second must add no warning: one line break in
    // the output means one warning.
    for (int ask = 0; ask < 2; ++ask)
    {
        CMyUnkPtr<CDirConfigResourceI> german;
        EXPECT_EQ(languages->GetResources(u"de", german), 0u);
        EXPECT_FALSE(german);
    }
    const std::string output = ToUtf8(capture.Text());
    const std::string start =
        "Directions: warning: the language de cannot be read: " + PathOf("de/resources.xml") +
        ":3:";
    EXPECT_TRUE(output.starts_with(start)) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

} // namespace
