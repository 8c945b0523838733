// The styles of a file that this code once read whole without an error, self-contained, are read
// section by section when first asked for; any other file is read whole at load, every time.

#include "config/CDirConfigFactsI.h"
#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigInstructionsI.h"
#include "config/CDirConfigLandmarksRecognitionI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirConfigTokenI.h"
#include "config/DirectionsConfigFiles.h"
#include "model/CDirConfigStyleIm.h"
#include "support/config/StyleBuilder.h"
#include "support/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using rovadel::test::ScopedEnv;
using rovadel::test::TempFolder;
using rovadel::test::ToUtf16;
using rovadel::test::ToUtf8;

std::string Text(const char16_t* text) { return ToUtf8(text != nullptr ? text : u""); }

std::string ShippedDirections()
{
    std::ifstream file(std::filesystem::path(ROVADEL_INSTALLED_DATA) / "Rovadel" / "Directions" /
                           "directions.xml",
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The text with its first occurrence of what replaced by with.
std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// The ids of the file's tokens, as written.
std::vector<std::u16string> TokenIds(const std::string& file)
{
    std::vector<std::u16string> ids;
    const std::regex token(R"re(<Token id="([^"]*)")re");
    for (auto it = std::sregex_iterator(file.begin(), file.end(), token);
         it != std::sregex_iterator(); ++it)
        ids.push_back(ToUtf16((*it)[1].str()));
    return ids;
}

// What a style answers, section by section, as text.
std::string Describe(CDirConfigStyleI& style, const std::vector<std::u16string>& tokenIds)
{
    std::ostringstream out;
    out.precision(17);
    const char16_t* text = nullptr;
    double number = 0.0;
    out << "style " << Text(style.GetId()) << " default " << style.IsDefault() << "\n";

    CMyUnkPtr<CDirConfigFactsI> facts;
    style.GetFacts(facts);
    for (std::uint32_t i = 0; facts && i < facts->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigFactI> fact;
        facts->GetItem(static_cast<std::int32_t>(i), fact);
        out << "fact " << Text(fact->GetId()) << " " << Text(fact->GetRule()) << "\n";
    }
    CMyUnkPtr<CDirConfigRecognitionI> recognition;
    style.GetRecognition(recognition);
    for (std::uint32_t i = 0; recognition && i < recognition->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigRecognizerI> recognizer;
        recognition->GetItem(static_cast<std::int32_t>(i), recognizer);
        out << "recognizer " << Text(recognizer->GetId()) << " " << recognizer->GetType();
        if (recognizer->GetRule(text) != 0)
            out << " rule " << Text(text);
        for (std::uint32_t id = 0; id < 20; ++id)
            if (recognizer->GetParam(id, text) != 0)
                out << " param " << id << "=" << Text(text);
        out << "\n";
    }
    CMyUnkPtr<CDirConfigConflictResolverI> resolver;
    style.GetConflictResolver(resolver);
    for (std::uint32_t i = 0; resolver && i < resolver->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigConflictI> conflict;
        resolver->GetItem(static_cast<std::int32_t>(i), conflict);
        out << "conflict " << Text(conflict->GetPrimary()) << " " << Text(conflict->GetSecondary())
            << " " << conflict->GetAction() << " " << conflict->GetPriority();
        if (conflict->GetResult(text) != 0)
            out << " result " << Text(text);
        if (conflict->GetOrigin(text) != 0)
            out << " origin " << Text(text);
        if (conflict->GetDistanceThreshold(number) != 0)
            out << " threshold " << number;
        out << "\n";
    }
    CMyUnkPtr<CDirConfigInstructionsI> instructions;
    style.GetInstructions(instructions);
    for (std::uint32_t i = 0; instructions && i < instructions->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigEvaluatorI> evaluator;
        instructions->GetItem(static_cast<std::int32_t>(i), evaluator);
        out << "evaluator " << Text(evaluator->GetRecognizerId()) << " " << evaluator->GetType()
            << " " << evaluator->GetInstructionCount() << "\n";
    }
    for (const std::u16string& id : tokenIds)
    {
        CMyUnkPtr<CDirConfigTokenI> token;
        if (style.FindToken(id.c_str(), token) == 0)
            continue;
        out << "token " << Text(token->GetId()) << " " << token->GetType() << " "
            << token->GetFeedType();
        if (token->GetOrigin(text) != 0)
            out << " origin " << Text(text);
        for (std::uint32_t key = 0; key < 20; ++key)
        {
            if (token->GetResource(key, text) != 0)
                out << " resource " << key << "=" << Text(text);
            if (token->GetParam(key, text) != 0)
                out << " param " << key << "=" << Text(text);
        }
        CMyUnkPtr<CDirConfigSectorsI> sectors;
        if (token->GetSectors(sectors) != 0)
            for (std::uint32_t i = 0; i < sectors->GetCount(); ++i)
            {
                CMyUnkPtr<CDirConfigSectorI> sector;
                sectors->GetItem(static_cast<std::int32_t>(i), sector);
                out << " sector " << sector->GetSpanType() << " " << sector->GetFrom() << " "
                    << sector->GetTo() << " " << Text(sector->GetResource());
            }
        CMyUnkPtr<CDirConfigSwitchI> cases;
        if (token->GetSwitch(cases) != 0)
            for (std::uint32_t i = 0; i < cases->GetCount(); ++i)
            {
                CMyUnkPtr<CDirConfigCaseI> item;
                cases->GetItem(static_cast<std::int32_t>(i), item);
                out << " case " << item->GetValue() << " " << Text(item->GetResource());
            }
        out << "\n";
    }
    CMyUnkPtr<CDirConfigFormattingI> formatting;
    style.GetFormatting(formatting);
    for (std::uint32_t id = 0; formatting && id < 32; ++id)
    {
        CMyUnkPtr<CDirConfigUnitI> unit;
        if (formatting->FindLengthUnit(id, unit) != 0)
            out << "length unit " << unit->GetId() << " " << unit->GetBaseUnit() << " "
                << unit->GetRatio() << "\n";
        if (formatting->FindTimeUnit(id, unit) != 0)
            out << "time unit " << unit->GetId() << " " << unit->GetBaseUnit() << " "
                << unit->GetRatio() << "\n";
        CMyUnkPtr<CDirConfigGroupI> group;
        if (formatting->FindGroup(id, group) != 0)
            out << "group " << group->GetId() << "\n";
    }
    CMyUnkPtr<CDirConfigNetworkI> network;
    style.GetNetwork(network);
    CMyUnkPtr<CDirConfigAttributesI> attributes;
    if (network && network->GetAttributes(attributes) != 0)
        for (std::uint32_t i = 0; i < attributes->GetCount(); ++i)
        {
            out << "attribute " << Text(attributes->GetName(static_cast<std::int32_t>(i)));
            if (attributes->GetDefault(static_cast<std::int32_t>(i), text) != 0)
                out << " default " << Text(text);
            out << "\n";
        }
    CMyUnkPtr<CDirConfigPluginsI> plugins;
    if (network && network->GetPlugins(plugins) != 0)
        for (std::uint32_t i = 0; i < plugins->GetCount(); ++i)
            out << "plugin " << Text(plugins->GetId(static_cast<std::int32_t>(i))) << " "
                << plugins->GetSensitivity(static_cast<std::int32_t>(i)) << "\n";
    CMyUnkPtr<CDirConfigLandmarksRecognitionI> landmarks;
    style.GetLandmarks(landmarks);
    for (std::uint32_t i = 0; landmarks && i < landmarks->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigLandmarkRecognizerI> landmark;
        landmarks->GetItem(static_cast<std::int32_t>(i), landmark);
        out << "landmark " << landmark->GetType() << " " << Text(landmark->GetResource()) << "\n";
    }
    return out.str();
}

struct SLoad
{
    CMyUnkPtr<CDirConfigStylesI> styles;
    std::vector<SDirConfigParseError> errors;

    CDirConfigStyleIm& Style(std::uint32_t index) const
    {
        CMyUnkPtr<CDirConfigStyleI> style;
        styles->GetItem(static_cast<std::int32_t>(index), style);
        return dynamic_cast<CDirConfigStyleIm&>(*style.Get());
    }
    // Whether every section of every style was read at load.
    bool ReadWhole() const
    {
        for (std::uint32_t i = 0; i < styles->GetCount(); ++i)
            for (std::uint32_t section = 0; section < eDSSCount; ++section)
                if (!Style(i).HasRead(static_cast<EDirStyleSection>(section)))
                    return false;
        return true;
    }
    std::string Describe(const std::vector<std::u16string>& tokenIds) const
    {
        std::string text;
        for (std::uint32_t i = 0; i < styles->GetCount(); ++i)
            text += ::Describe(Style(i), tokenIds);
        return text;
    }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> texts;
        for (const SDirConfigParseError& error : errors)
            texts.push_back(ToUtf8(error.message) + " @ " + ToUtf8(error.context));
        return texts;
    }
};

// A cache folder of its own and a directions file in a folder of its own.
class StylesNote : public testing::Test
{
  protected:
    std::filesystem::path WriteFile(const std::string& text) const
    {
        return m_files.Write("directions.xml", text);
    }
    SLoad Load() const
    {
        SLoad load;
        ParseStylesFile(ToUtf16(m_path.string()).c_str(), load.styles, &load.errors);
        return load;
    }
    void Use(const std::string& text) { m_path = WriteFile(text); }
    // The notes in the cache folder.
    std::vector<std::filesystem::path> Notes() const
    {
        std::vector<std::filesystem::path> notes;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_cache / "rovadel", ignored))
            if (entry.path().filename().string().starts_with("xml-note-"))
                notes.push_back(entry.path());
        return notes;
    }

    TempFolder m_folder;
    const std::filesystem::path m_cache = m_folder.Path() / "cache";
    TempFolder m_files;
    std::filesystem::path m_path;

  private:
    const ScopedEnv m_env{"XDG_CACHE_HOME", m_cache.string()};
    const ScopedEnv m_setting{"ROVADEL_CACHE", ""};
};

// The first load reads every style whole and leaves the note; the next reads the sections when
// they are asked for, from the tree of its own load (the file may change meanwhile), and they
// answer as the first load's.
TEST_F(StylesNote, StylesReadLaterAnswerAsStylesReadAtLoad)
{
    const std::string file = ShippedDirections();
    const std::vector<std::u16string> tokens = TokenIds(file);
    ASSERT_GT(file.size(), std::size_t{16} << 10);
    ASSERT_GT(tokens.size(), 20u);
    Use(file);

    const SLoad first = Load();
    ASSERT_TRUE(first.styles);
    EXPECT_TRUE(first.errors.empty());
    EXPECT_TRUE(first.ReadWhole());
    EXPECT_EQ(Notes().size(), 1u);
    const std::string expected = first.Describe(tokens);

    const SLoad later = Load();
    ASSERT_TRUE(later.styles);
    EXPECT_TRUE(later.errors.empty());
    ASSERT_EQ(later.styles->GetCount(), first.styles->GetCount());
    for (std::uint32_t i = 0; i < later.styles->GetCount(); ++i)
        for (std::uint32_t section = 0; section < eDSSCount; ++section)
            EXPECT_FALSE(later.Style(i).HasRead(static_cast<EDirStyleSection>(section)));
    CMyUnkPtr<CDirConfigStyleI> fallback;
    later.styles->GetDefaultStyle(fallback);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(Text(fallback->GetId()), "Driving");
    WriteFile("<Directions/>");
    EXPECT_EQ(later.Describe(tokens), expected);
    EXPECT_TRUE(later.ReadWhole());

    EXPECT_EQ(Notes().size(), 1u);
}

// A read that is not self-contained leaves no note: each load reads every style whole again, with
// the same errors in the same places.
TEST_F(StylesNote, ReadThatIsNotSelfContainedLeavesNoNote)
{
    const std::string file = ShippedDirections();
    const std::size_t walking = file.find(R"(<Style id="Walking")");
    ASSERT_NE(walking, std::string::npos);
    const struct
    {
        const char* what;
        std::string text;
        bool errors;
    } cases[] = {
        {"an error in the style a car route does not use",
         file.substr(0, walking) + Replaced(file.substr(walking), R"(type="eRTSimple")",
                                            R"(type="eRTNoSuchType")"),
         true},
        // U+017F folds to "s".
        {"a name ICU's folding matches",
         Replaced(file, R"(type="eRTSimple")", "type=\"eRT\xC5\xBFimple\""), false},
        {"a number read by the thread's locale", Replaced(file, R"(from="20")", R"(from="2e1")"),
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Use(c.text);
        const SLoad first = Load();
        const SLoad second = Load();
        ASSERT_TRUE(first.styles);
        ASSERT_TRUE(second.styles);
        EXPECT_TRUE(first.ReadWhole());
        EXPECT_TRUE(second.ReadWhole());
        EXPECT_EQ(first.errors.empty(), !c.errors);
        EXPECT_EQ(second.Errors(), first.Errors());
        EXPECT_TRUE(Notes().empty());
    }
}

// A note is taken only when it is whole and says exactly what this code would say of these very
// bytes; any other note reads the styles whole and leaves the right note in its place.
TEST_F(StylesNote, NoteThatDoesNotMatchIsNotTaken)
{
    const std::string file = ShippedDirections();
    Use(file);
    Load();
    const std::vector<std::filesystem::path> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    std::ifstream read(notes[0], std::ios::binary);
    const std::string note{std::istreambuf_iterator<char>(read), std::istreambuf_iterator<char>()};
    ASSERT_GT(note.size(), 40u);
    const struct
    {
        const char* what;
        std::string spoilt;
    } cases[] = {
        {"empty", ""},
        {"cut by a byte", note.substr(0, note.size() - 1)},
        {"a byte more", note + "x"},
        {"other code", note.substr(0, note.size() - 1) + (note.back() == '0' ? "1" : "0")},
        {"other bytes", note.substr(0, 12) + (note[12] == 'a' ? "b" : "a") + note.substr(13)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(notes[0], std::ios::binary | std::ios::trunc) << c.spoilt;
        EXPECT_TRUE(Load().ReadWhole());
        std::ifstream again(notes[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), note);
        EXPECT_FALSE(Load().ReadWhole());
    }
    {
        SCOPED_TRACE("the same size, one byte other");
        std::string other = file;
        other[other.find('\n')] = ' ';
        Use(other);
        EXPECT_TRUE(Load().ReadWhole());
        EXPECT_EQ(Notes().size(), 2u);
    }
    {
        SCOPED_TRACE("ROVADEL_CACHE=off");
        Use(file);
        const ScopedEnv off("ROVADEL_CACHE", "off");
        EXPECT_TRUE(Load().ReadWhole());
    }
}

} // namespace
