/*
 * Checks how a folder of language files becomes a list of languages, and how a requested language
 * name is matched against such a list. LanguagesFolder writes a default file and subfolder files
 * to a temporary folder and opens a new CMultipleFileLocalizationAccess over them at each Load.
 * Loading lists the names and reads the default file's id; a subfolder's strings are read when its
 * language is first asked for. A load failure is kept in the object until RequireDefaultLanguage
 * throws it. The FindClosestLanguage tests need no files and use the fixed list CFixedLanguages.
 */
#include "ParsedConfig.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLanguagesI.h"
#include "core/CMyUnkWrap.h"
#include "core/dirgen_xml_error.h"
#include "languages/CMultipleFileLocalizationAccess.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using rovadel::test::LanguageFile;
using rovadel::test::TempFolder;
using rovadel::test::ToUtf16;
using rovadel::test::ToUtf8;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

// A configuration folder with a default "resources.xml" and language subfolders.
class LanguagesFolder
{
  public:
    // The default language's file, whose Language has that id.
    explicit LanguagesFolder(const std::string& defaultId,
                             const std::string& strings = R"(<String id="Hello">Hello</String>)")
    {
        m_default = m_folder.Write("resources.xml", LanguageFile(defaultId, strings));
    }

    // Names are relative to the folder, so "de/resources.xml" makes the subfolder language de, and
    // "resources.xml" replaces the default file that the constructor wrote.
    void Write(const std::string& name, const std::string& text) const
    {
        m_folder.Write(name, text);
    }

    // Each call makes a new object, so whatever a second call knows about an unchanged file comes
    // from outside the object. A failed load is not reported here; it shows in GetLoadError and in
    // an empty list.
    CMyUnkPtr<CMultipleFileLocalizationAccess> Load(bool keepDefaultFile = false) const
    {
        CMyUnkPtr<CMultipleFileLocalizationAccess> access =
            MakeMyUnk<CMultipleFileLocalizationAccess>();
        access->Load(ToUtf16(m_default.string()).c_str(), keepDefaultFile);
        return access;
    }

    std::filesystem::path DefaultFile() const { return m_default; }

  private:
    TempFolder m_folder;
    std::filesystem::path m_default;
};

std::vector<std::string> Names(CDirLanguagesI& languages)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < languages.GetCount(); ++i)
        names.push_back(ToUtf8(languages.GetName(static_cast<std::int32_t>(i))));
    return names;
}

// "<absent>" tells an id that does not exist from a string that exists without text.
std::string StringOf(CDirConfigResourceI& resources, const char16_t* id)
{
    const char16_t* text = nullptr;
    return resources.GetString(id, text) != 0 ? ToUtf8(text) : "<absent>";
}

TEST(Languages, SubfoldersWithTheirFileAreLanguagesThenTheDefault)
{
    LanguagesFolder folder("en");
    folder.Write("de/resources.xml", LanguageFile("de", R"(<String id="Hello">Hallo</String>)"));
    folder.Write("en-US/resources.xml", LanguageFile("en-US"));
    // Three entries that are no language: a folder without resources.xml, a plain file, and a
    // folder whose file differs in the case of one letter, which counts as another name here.
    folder.Write("fr/notes.txt", "no language file here");
    folder.Write("it", "a plain file");
    folder.Write("es/Resources.xml", LanguageFile("es"));
    const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load();
    EXPECT_FALSE(access->GetLoadError());

    const std::vector<std::string> names = Names(*access);
    ASSERT_EQ(names.size(), 3u);
    // The order of the subfolders is left open, since directory listings promise none; the default
    // language has a fixed place at the end.
    EXPECT_THAT(std::vector<std::string>(names.begin(), names.end() - 1),
                UnorderedElementsAre("de", "en-US"));
    EXPECT_EQ(names.back(), "en");

    CMyUnkPtr<CDirConfigResourceI> resources;
    ASSERT_EQ(access->GetResources(u"de", resources), 1u);
    EXPECT_EQ(StringOf(*resources, u"Hello"), "Hallo");
    EXPECT_EQ(resources->IsDefault(), 0u);
    // Names are matched exactly, and a miss clears the pointer, which still held the German
    // resources from the call before.
    EXPECT_EQ(access->GetResources(u"DE", resources), 0u);
    EXPECT_FALSE(resources);
    EXPECT_EQ(access->GetResources(u"fr", resources), 0u);

    ASSERT_EQ(access->GetDefaultResources(resources), 1u);
    EXPECT_EQ(ToUtf8(resources->GetId()), "en");
    EXPECT_EQ(resources->IsDefault(), 1u);
}

// When both files claim en-US, the default file wins: the name appears once, in the default's
// place at the end, and the subfolder's strings are not used.
TEST(Languages, SubfolderNamedLikeTheDefaultIsListedOnceAndUsesTheDefaultFile)
{
    LanguagesFolder folder("en-US", R"(<String id="Hello">from the default file</String>)");
    folder.Write("en-US/resources.xml",
                 LanguageFile("en-US", R"(<String id="Hello">from the subfolder</String>)"));
    folder.Write("de/resources.xml", LanguageFile("de"));
    const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load();

    EXPECT_THAT(Names(*access), ElementsAre("de", "en-US"));
    CMyUnkPtr<CDirConfigResourceI> resources;
    ASSERT_EQ(access->GetResources(u"en-US", resources), 1u);
    EXPECT_EQ(StringOf(*resources, u"Hello"), "from the default file");
}

// Both ways of asking must share one object, so the default mark may not depend on
// GetDefaultResources being called first.
TEST(Languages, DefaultLanguageAskedByNameFirstIsStillMarkedDefault)
{
    LanguagesFolder folder("en");
    const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load();
    CMyUnkPtr<CDirConfigResourceI> byName;
    ASSERT_EQ(access->GetResources(u"en", byName), 1u);
    EXPECT_EQ(byName->IsDefault(), 1u);
    CMyUnkPtr<CDirConfigResourceI> asDefault;
    ASSERT_EQ(access->GetDefaultResources(asDefault), 1u);
    EXPECT_EQ(asDefault.Get(), byName.Get());
}

TEST(Languages, ParsedOnFirstUseRetriedAfterAFailureAndKeptAfterSuccess)
{
    LanguagesFolder folder("en");
    // The language has no id, so its file cannot be parsed. It is listed all the same, as listing
    // goes by the file's presence and not its content.
    folder.Write("de/resources.xml",
                 R"(<Directions><Language description="no id"><Strings/></Language></Directions>)");
    const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load();
    ASSERT_THAT(Names(*access), ElementsAre("de", "en"));

    CMyUnkPtr<CDirConfigResourceI> resources;
    EXPECT_EQ(access->GetResources(u"de", resources), 0u);
    EXPECT_EQ(access->GetResources(u"de", resources), 0u);

    // A failure is not kept as the answer: once the file is rewritten, the same access object
    // reads it.
    folder.Write("de/resources.xml", LanguageFile("de", R"(<String id="Hello">Hallo</String>)"));
    ASSERT_EQ(access->GetResources(u"de", resources), 1u);
    EXPECT_EQ(StringOf(*resources, u"Hello"), "Hallo");

    // Once parsed, the file is never read again.
    folder.Write("de/resources.xml", LanguageFile("de", R"(<String id="Hello">Servus</String>)"));
    // A second pointer leaves the first object in resources, so that comparing the addresses shows
    // the very same object is returned.
    CMyUnkPtr<CDirConfigResourceI> again;
    ASSERT_EQ(access->GetResources(u"de", again), 1u);
    EXPECT_EQ(again.Get(), resources.Get());
    EXPECT_EQ(StringOf(*again, u"Hello"), "Hallo");
}

// String ids and mapping ids are case-sensitive, mapping keys are not. For a repeated string id or
// DefaultValue the last one counts, for a repeated mapping key the first.
TEST(Languages, StringsAndLookupMappings)
{
    LanguagesFolder folder("en");
    folder.Write("resources.xml",
                 "<Directions><Language id=\"en\" description=\"English\"><Strings>" +
                     std::string(R"(<String id="Empty"/><String id="Twice">first</String>)"
                                 R"(<String id="Twice">second</String>)"
                                 R"(<LookupMapping id="Side"><Value key="L">left</Value>)"
                                 R"(<Value key="l">other</Value><Value key="R"/>)"
                                 R"(<DefaultValue>here</DefaultValue>)"
                                 R"(<DefaultValue>there</DefaultValue></LookupMapping>)") +
                     "</Strings><Strings><String id=\"More\">more</String></Strings>"
                     "</Language></Directions>");
    const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load();
    CMyUnkPtr<CDirConfigResourceI> resources;
    ASSERT_EQ(access->GetDefaultResources(resources), 1u);
    EXPECT_EQ(ToUtf8(resources->GetDescription()), "English");
    EXPECT_EQ(StringOf(*resources, u"Empty"), "");
    EXPECT_EQ(StringOf(*resources, u"Twice"), "second");
    EXPECT_EQ(StringOf(*resources, u"More"), "more");
    EXPECT_EQ(StringOf(*resources, u"twice"), "<absent>");

    CMyUnkPtr<CDirConfigMapI> map;
    ASSERT_EQ(resources->GetLookupMapping(u"Side", map), 1u);
    ASSERT_EQ(map->GetCount(), 3u);
    // Starts at a value outside the three entries, so an index of 0 must come from FindKey. The
    // key "l" equals the entry at index 1 exactly, yet "L" at index 0 is found, because the first
    // match without regard to case counts.
    std::uint32_t index = 9;
    ASSERT_EQ(map->FindKey(u"l", index), 1u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(ToUtf8(map->GetValue(1)), "other");
    EXPECT_EQ(ToUtf8(map->GetValue(2)), "");
    const char16_t* text = nullptr;
    ASSERT_EQ(map->GetDefaultValue(text), 1u);
    EXPECT_EQ(ToUtf8(text), "there");
    EXPECT_EQ(resources->GetLookupMapping(u"side", map), 0u);
}

// A language's strings are held where the tree of its file holds them, which the language keeps:
// they stay as read when the file (and the image its tree was read from) changes afterwards,
// whether the file was scanned or its tree taken from its image.
TEST(Languages, StringsStayAsReadWhenTheFilesChangeAfterwards)
{
    TempFolder cache;
    // The images of the parsed files go below this folder, so the test can replace them without
    // touching the user's cache. The folder is declared before the variable that points to it and
    // so outlives that setting.
    const rovadel::test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.Path().string());
    const rovadel::test::ScopedEnv setting("ROVADEL_CACHE", "");
    // Large enough to have an image.
    std::string strings = R"(<String id="Twice">first</String><String id="Twice">second</String>)"
                          R"(<String id="Empty"/>)";
    // Each string adds 29 characters plus twice the number of digits of i: 10 * 31 + 90 * 33 + 500
    // * 35 = 20780, which is above the 16384 asserted below.
    for (int i = 0; i < 600; ++i)
        strings += "<String id=\"S" + std::to_string(i) + "\">text " + std::to_string(i) +
                   "</String>";
    ASSERT_GT(strings.size(), std::size_t{16} << 10);
    LanguagesFolder folder("en", strings);
    folder.Write("de/resources.xml", LanguageFile("de", strings));
    // Reads both languages, which leaves their images (again) for the next load.
    const auto readBoth = [&](bool keepDefaultFile)
    {
        // The access object ends with this call, so the resources returned have to keep alive by
        // themselves whatever their strings live in.
        const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load(keepDefaultFile);
        access->RequireDefaultLanguage();
        std::pair<CMyUnkPtr<CDirConfigResourceI>, CMyUnkPtr<CDirConfigResourceI>> both;
        EXPECT_EQ(access->GetDefaultResources(both.first), 1u);
        EXPECT_EQ(access->GetResources(u"de", both.second), 1u);
        return both;
    };
    // A first run to create the images, so that the reads in the loop can take the trees from
    // them.
    readBoth(false);
    for (const bool keepDefaultFile : {false, true})
    {
        SCOPED_TRACE(keepDefaultFile);
        const auto [en, de] = readBoth(keepDefaultFile);
        ASSERT_TRUE(en && de);
        // The files rewritten, and their images replaced as the tree reader replaces them.
        folder.Write("resources.xml", LanguageFile("en", R"(<String id="Twice">other</String>)"));
        folder.Write("de/resources.xml", LanguageFile("de"));
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(cache.Path() / "rovadel", ignored))
        {
            // Renaming over an image gives its name to a new file and leaves the old content to
            // whoever still has it open or mapped; writing into the image would change that
            // content underneath.
            const std::filesystem::path aside = cache.Write("aside", std::string(64, 'x'));
            std::filesystem::rename(aside, entry.path(), ignored);
        }
        for (CDirConfigResourceI* resources : {en.Get(), de.Get()})
        {
            EXPECT_EQ(StringOf(*resources, u"Twice"), "second");
            EXPECT_EQ(StringOf(*resources, u"Empty"), "");
            EXPECT_EQ(StringOf(*resources, u"S0"), "text 0");
            EXPECT_EQ(StringOf(*resources, u"S599"), "text 599");
        }
        // Puts the first contents back and reads them once more, so that the next pass again
        // starts with matching images.
        folder.Write("resources.xml", LanguageFile("en", strings));
        folder.Write("de/resources.xml", LanguageFile("de", strings));
        readBoth(false);
    }
}

// The default file kept loaded from reading its language id gives what loading it again gives:
// the same strings, or the same error naming the file.
TEST(Languages, TheDefaultFileKeptFromItsIdReadsAsIfLoadedAgain)
{
    struct Case
    {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"strings and a mapping",
         LanguageFile("en", R"(<String id="Hello">Hello</String><String id="Twice">first</String>)"
                            R"(<String id="Twice">second</String><LookupMapping id="Side">)"
                            R"(<Value key="L">left</Value></LookupMapping>)")},
        {"a string without its id",
         R"(<Directions><Language id="en"><Strings><String>no id</String></Strings>)"
         R"(</Language></Directions>)"},
        {"a mapping value without its key",
         LanguageFile("en", R"(<LookupMapping id="Side"><Value>left</Value></LookupMapping>)")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LanguagesFolder folder("en");
        folder.Write("resources.xml", c.file);
        // Turns whatever happens into one line of text, so that two loads can be compared whole.
        // The first case gives "en Hello second 1": the id, two strings and the number of mapping
        // values.
        auto outcome = [](CMultipleFileLocalizationAccess& access)
        {
            try
            {
                access.RequireDefaultLanguage();
            }
            catch (const dirgen_xml_error& error)
            {
                return "error " + std::string(error.what()) + ": " + ToUtf8(error.message()) +
                       " in " + ToUtf8(error.file());
            }
            CMyUnkPtr<CDirConfigResourceI> resources;
            // The text is spelled out as std::string because the lambda's return type is deduced
            // and its returns have to agree.
            if (access.GetDefaultResources(resources) == 0)
                return std::string("no resources");
            std::string read = ToUtf8(resources->GetId()) + " " + StringOf(*resources, u"Hello") +
                               " " + StringOf(*resources, u"Twice");
            CMyUnkPtr<CDirConfigMapI> map;
            if (resources->GetLookupMapping(u"Side", map) != 0)
                read += " " + std::to_string(map->GetCount());
            return read;
        };
        const CMyUnkPtr<CMultipleFileLocalizationAccess> loadedAgain = folder.Load(false);
        const CMyUnkPtr<CMultipleFileLocalizationAccess> kept = folder.Load(true);
        EXPECT_EQ(outcome(*kept), outcome(*loadedAgain));
    }
}

// A list opened again over the same default file answers its id without loading the file
// again, but a file rewritten at once, even to the same size, is read anew, and a file that
// failed fails again.
TEST(Languages, TheDefaultIdIsReadAgainWhenTheFileChanges)
{
    LanguagesFolder folder("en");
    EXPECT_EQ(Names(*folder.Load()).back(), "en");
    EXPECT_EQ(Names(*folder.Load()).back(), "en");
    folder.Write("resources.xml", LanguageFile("de"));
    EXPECT_EQ(Names(*folder.Load()).back(), "de");
    folder.Write("resources.xml", "<Directions><Language/></Directions>");
    // Loaded twice, because a failed read must not leave an id or a success behind for the next
    // load.
    for (int i = 0; i < 2; ++i)
    {
        const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load();
        EXPECT_EQ(access->GetCount(), 0u);
        EXPECT_TRUE(access->GetLoadError());
    }
    folder.Write("resources.xml", LanguageFile("fr"));
    EXPECT_EQ(Names(*folder.Load(true)).back(), "fr");
    EXPECT_EQ(Names(*folder.Load()).back(), "fr");
}

// Without a default language the whole list is empty, so even de, whose file is valid, is not
// offered. Asking for resources answers 0 and does not throw.
TEST(Languages, UnreadableDefaultFileLeavesNoLanguageAndKeepsTheError)
{
    LanguagesFolder folder("en");
    folder.Write("de/resources.xml", LanguageFile("de"));
    folder.Write("resources.xml", "<Directions><Strings/></Directions>");
    const CMyUnkPtr<CMultipleFileLocalizationAccess> access = folder.Load();
    EXPECT_EQ(access->GetCount(), 0u);
    EXPECT_TRUE(access->GetLoadError());
    CMyUnkPtr<CDirConfigResourceI> resources;
    EXPECT_EQ(access->GetDefaultResources(resources), 0u);
    EXPECT_EQ(access->GetResources(u"de", resources), 0u);
}

TEST(Languages, PathsBeyondTheBufferLengthAreRejectedNotTruncated)
{
    // A subfolder whose file path would not fit is no language (a cut path could name another
    // file).
    LanguagesFolder folder("en");
    const std::string longName(240, 'd');
    folder.Write(longName + "/resources.xml", LanguageFile("long"));
    folder.Write("de/resources.xml", LanguageFile("de"));
    // Checks the premise first: the folder, a separator, 240 characters and the 14 of
    // "/resources.xml" must exceed 259, or the test would prove nothing.
    ASSERT_GT(folder.DefaultFile().parent_path().string().size() + 1 + longName.size() + 14, 259u);
    EXPECT_THAT(Names(*folder.Load()), ElementsAre("de", "en"));

    // A default file path that does not fit fails the load.
    TempFolder deep;
    // Below the temporary folder the path alone has 200 + 1 + 100 + 1 + 13 = 315 characters, too
    // many wherever that folder is.
    const std::filesystem::path file = deep.Write(
        std::string(200, 'a') + "/" + std::string(100, 'b') + "/resources.xml", LanguageFile("en"));
    CMyUnkPtr<CMultipleFileLocalizationAccess> access =
        MakeMyUnk<CMultipleFileLocalizationAccess>();
    access->Load(ToUtf16(file.string()).c_str());
    EXPECT_EQ(access->GetCount(), 0u);
    ASSERT_TRUE(access->GetLoadError());
    try
    {
        // Load kept the error; this call is what throws it.
        access->RequireDefaultLanguage();
        ADD_FAILURE() << "no error";
    }
    catch (const dirgen_xml_error& error)
    {
        EXPECT_EQ(ToUtf8(error.message()), "File path is too long.");
    }
}

// A fixed list of language names.
class CFixedLanguages : public CDirLanguagesI
{
  public:
    explicit CFixedLanguages(std::vector<std::u16string> names) : m_names(std::move(names)) {}
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_names.size()); }
    // The pointer refers to m_names, so it is valid as long as the list lives. The index is not
    // checked.
    const char16_t* GetName(std::int32_t index) override
    {
        return m_names[static_cast<std::size_t>(index)].c_str();
    }
    std::uint32_t GetResources(const char16_t*, CMyUnkPtr<CDirConfigResourceI>&) override
    {
        return 0;
    }
    std::uint32_t GetDefaultResources(CMyUnkPtr<CDirConfigResourceI>&) override { return 0; }

  private:
    std::vector<std::u16string> m_names;
};

TEST(FindClosestLanguage, PicksTheLanguageMatchingMostWholeParts)
{
    struct Case
    {
        std::vector<std::u16string> languages;
        std::u16string request;
        const char* expected; // null: no language fits
    };
    const std::vector<std::u16string> enUsFr{u"en", u"en-US", u"fr"};
    // A language fits if it equals the request or is a beginning of it that ends at a hyphen,
    // letter case aside; the longest fit wins. For zh-Hant-HK, zh matches one part and zh-Hant
    // two, while zh-Hant-TW has a part that the request lacks. Languages that fit equally well go
    // by list order, as with en-US before en-us.
    const Case cases[] = {
        {enUsFr, u"en-US", "en-US"},
        {enUsFr, u"en-GB", "en"},
        {enUsFr, u"EN-us", "en-US"},
        {enUsFr, u"FR", "fr"},
        {enUsFr, u"fr-CA-x", "fr"},
        {enUsFr, u"e", nullptr},
        {enUsFr, u"de", nullptr},
        {enUsFr, u"english", nullptr},
        {enUsFr, u"", nullptr},
        {{u"en-US"}, u"en", nullptr},
        {{u"en-US", u"en-US-x", u"en-us"}, u"en-US", "en-US"},
        {{u"zh-Hant", u"zh", u"zh-Hant-TW"}, u"zh-Hant-TW", "zh-Hant-TW"},
        {{u"zh-Hant", u"zh", u"zh-Hant-TW"}, u"zh-Hant-HK", "zh-Hant"},
        {{}, u"en", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToUtf8(c.request));
        const CMyUnkPtr<CDirLanguagesI> languages = MakeMyUnk<CFixedLanguages>(c.languages);
        const char16_t* found = FindClosestLanguage(languages, c.request.c_str());
        // The text after the check is built only when the check fails, and found is not null then.
        if (c.expected == nullptr)
            EXPECT_EQ(found, nullptr) << ToUtf8(found);
        else
        {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(ToUtf8(found), c.expected);
        }
    }
}

TEST(FindClosestLanguage, RequestsOf260UnitsOrMoreFitNothing)
{
    const std::u16string name(200, u'a');
    const CMyUnkPtr<CDirLanguagesI> languages =
        MakeMyUnk<CFixedLanguages>(std::vector<std::u16string>{name});
    // 200 + 1 + 58 = 259 units, the longest request that is still matched; one more finds nothing,
    // although its first part is the same.
    const std::u16string fits = name + u"-" + std::u16string(58, u'b');
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_NE(FindClosestLanguage(languages, fits.c_str()), nullptr);
    EXPECT_EQ(FindClosestLanguage(languages, (fits + u"b").c_str()), nullptr);
    EXPECT_EQ(FindClosestLanguage(CMyUnkPtr<CDirLanguagesI>(), u"en"), nullptr);
}

} // namespace
