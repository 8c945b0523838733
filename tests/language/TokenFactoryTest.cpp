// The token factory: name resolution in its fixed order, caching by id and by name, arguments,
// and failures that make the whole text fail (self-references included).

#include "FactoryTestSupport.h"
#include "config/CDirConfigTokenI.h"
#include "platform/win/System.h"
#include "tokens/CLngBuiltinTokens.h"
#include "tokens/CLngStructuralTokens.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenResults.h"
#include "tokens/GetResourceToken.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace
{

using namespace factory_test;

// What the stand-in creators saw.
struct SCreatorLog
{
    int calls = 0;
    std::u16string lastDefinition; // id of the definition handed over, "" for none
    std::u16string lastName;
};
// Creators are plain functions without an object of their own, so what they see is kept in a
// global; the fixture's SetUp clears it before each test.
SCreatorLog g_log;

// Counts the call and notes the name and the definition; a call without a definition is logged as
// an empty id.
void LogCall(const CLngTokenCreateData& data)
{
    ++g_log.calls;
    g_log.lastName = data.name;
    g_log.lastDefinition = data.definition ? data.definition->GetId() : u"";
}

// Builds a literal token of the name.
void StandInCreator(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    LogCall(data);
    token = MakeMyUnk<CLngTokenConstant>(
        MakeMyUnk<CLngTokenResultSimple>(MakeMyUnk<CLngTokenTextIm>(data.name), 0u));
}

// A token whose resource 0 names a string of the language, as the signpost tokens do.
void ResourceCreator(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    LogCall(data);
    // Resource 0 of the definition must lead to a string that compiles. If not, the exception
    // makes the factory refuse the whole text that names the token.
    if (!GetResourceToken(0, data.definition, *data.tokenFactory, token))
        throw std::runtime_error("User erro.");
}

// A token that compiles a format text of its own, as the measure tokens do.
void FormatCreator(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    LogCall(data);
    // The format names #TotalLength itself, so putting this creator on that token's row produces a
    // token that refers to itself.
    if (!data.tokenFactory->ParseToken(u"{in } #TotalLength", token))
        throw std::runtime_error("Not implemented");
}

// The system's tables with stand-ins on some rows.
struct TestTables
{
    // Copies the system's rows, so a test can replace creators without changing the tables that
    // others read. The tables member points into this object's arrays, and a copy of the object
    // would still point into the original's.
    TestTables()
    {
        const SLngTokenTables& system = GetLngTokenTables();
        for (std::uint32_t i = 0; i < system.builtinCount; ++i)
            builtin[i] = system.builtin[i];
        for (std::uint32_t i = 0; i < system.selectCount; ++i)
            select[i] = system.select[i];
        tables = {builtin.data(), system.builtinCount, select.data(), system.selectCount};
    }
    // Changes a row in place, which is seen through tables as well because that holds a pointer to
    // the array. It returns the object itself so that calls can be chained.
    TestTables& Builtin(std::uint32_t row, LngTokenCreator creator)
    {
        builtin[row].creator = creator;
        return *this;
    }
    TestTables& Select(std::uint32_t row, LngTokenCreator creator)
    {
        select[row].creator = creator;
        return *this;
    }
    std::array<SLngBuiltinTokenRow, 50> builtin{};
    std::array<SLngSelectTokenRow, 7> select{};
    SLngTokenTables tables;
};

// These are positions in the system's built-in table, not ids; they must follow if rows there are
// moved.
constexpr std::uint32_t kRowSelect = 0;
constexpr std::uint32_t kRowStopName = 4;
constexpr std::uint32_t kRowDestination = 6;
constexpr std::uint32_t kRowTotalLength = 17;

// Answers every name with a literal of the name, and records what it was asked.
class CStandInMeasureFactory : public CMeasureTokenFactoryI
{
  public:
    bool CreateToken(const char16_t* name,
                     const CMyUnkPtr<CLngTokenNumeric>&,
                     CMyUnkPtr<CLngTokenI>& token) override
    {
        asked.push_back(name);
        token = MakeMyUnk<CLngTokenConstant>(
            MakeMyUnk<CLngTokenResultSimple>(MakeMyUnk<CLngTokenTextIm>(u"m"), 0u));
        return true;
    }
    // Left open here; the object MakeMyUnk creates has to supply it, and Install uses it to build
    // the interface pointer.
    virtual CMyUnknownI* GetUnknown() = 0;
    std::vector<std::u16string> asked;
};

class TokenFactory : public ::testing::Test
{
  protected:
    void SetUp() override { g_log = {}; }

    CMyUnkPtr<CStandInMeasureFactory> Install(CLngTokenFactoryIm& factory)
    {
        CMyUnkPtr<CStandInMeasureFactory> measure = MakeMyUnk<CStandInMeasureFactory>();
        static_cast<CMeasureFactoryStateI&>(factory).SetMeasureTokenFactory(
            CMyUnkPtr<CMeasureTokenFactoryI>(measure->GetUnknown(), measure.Get()));
        return measure;
    }
    // Tells whether a text compiles; nothing is generated, so faults that show up during
    // generation go unnoticed here.
    bool Parses(CLngTokenFactoryIm& factory, const std::u16string& text)
    {
        CMyUnkPtr<CLngTokenI> token;
        return factory.ParseToken(text.c_str(), token);
    }

    FactoryWorld world;
};

TEST_F(TokenFactory, RefusesAStyleWithoutNamesSetup)
{
    {
        FactoryWorld noSetup;
        noSetup.style->Network().DropNamesSetup();
        EXPECT_THROW(noSetup.MakeFactory(), std::runtime_error);
    }
    FactoryWorld noNetwork;
    noNetwork.style->DropNetwork();
    // Caught by hand instead of with EXPECT_THROW because the message is checked too.
    try
    {
        noNetwork.MakeFactory();
        ADD_FAILURE() << "a factory without a network section was made";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}

TEST_F(TokenFactory, TokenNamesFitIn255Units)
{
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    CMyUnkPtr<CStandInMeasureFactory> measure = Install(*factory);
    // The limit is on the name without its '#': 255 units pass, 256 do not.
    EXPECT_TRUE(Parses(*factory, u"#" + std::u16string(255, u'a')));
    EXPECT_FALSE(Parses(*factory, u"#" + std::u16string(256, u'a')));
    // A name of 128 characters outside the BMP is 256 units.
    std::u16string wide;
    // U+20000 takes two UTF-16 units. Counting characters would find 128 and let the name through.
    for (int i = 0; i < 128; ++i)
        wide += u"\U00020000";
    EXPECT_FALSE(Parses(*factory, u"#" + wide));
    // The refused names were turned away before the measure factory was asked, so it saw just the
    // one of 255 units.
    ASSERT_EQ(measure->asked.size(), 1u);
    EXPECT_EQ(measure->asked[0].size(), 255u);
}

TEST_F(TokenFactory, BuiltinNamesAreComparedExactly)
{
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    // The name differs from the built-in "Select" in case, and with no measure factory installed
    // nothing else can answer it.
    EXPECT_FALSE(Parses(*factory, u"#select({a})"));
    CMyUnkPtr<CStandInMeasureFactory> measure = Install(*factory);
    EXPECT_EQ(Compile(*factory, u"#select({a})"), "m");
    EXPECT_EQ(Compile(*factory, u"#Select({a})"), "a");
    // One request shows that "#Select" was settled by the built-in table and did not reach the
    // measure factory.
    ASSERT_EQ(measure->asked.size(), 1u);
    EXPECT_EQ(measure->asked[0], u"select");
    // Taking the measure factory away brings back the first state, in which an unknown name fails
    // its text.
    static_cast<CMeasureFactoryStateI&>(*factory).ResetMeasureTokenFactory();
    EXPECT_FALSE(Parses(*factory, u"#Distance"));
}

TEST_F(TokenFactory, ASystemDefinitionLeavesTheBuiltinTokenAndReachesItsCreator)
{
    // A definition of the system type does not replace the built-in token of that name; it is
    // handed to the token's creator as data.
    world.style->AddToken(u"Select", eTTSystem, 0);
    TestTables tables;
    tables.Builtin(kRowSelect, StandInCreator);
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory(tables.tables);
    EXPECT_EQ(Compile(*factory, u"#Select({a})"), "Select");
    EXPECT_EQ(g_log.lastDefinition, u"Select");
    // Without a definition the creator gets none.
    EXPECT_EQ(Compile(*factory, u"#StopName"), "");
    // The StopName row still has the system's creator, which does not write to the log, so the
    // count stays at the one call for Select.
    EXPECT_EQ(g_log.calls, 1);
}

TEST_F(TokenFactory, ASelectDefinitionChoosesItsCreatorByTypeAndFeed)
{
    world.style->AddToken(u"Fork", eTTSelect, eTFTForkSide);
    world.style->AddToken(u"Heading", eTTSelect, eTFTAzimuth);
    // "Door" is a built-in name too. As its definition has the position type, the creator from the
    // select table is chosen, and the log entry below proves it.
    world.style->AddToken(u"Door", eTTPosition, 0);
    TestTables tables;
    tables.Select(0, StandInCreator).Select(6, StandInCreator);
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory(tables.tables);
    EXPECT_EQ(Compile(*factory, u"#Fork #Fork"), "ForkFork");
    // Two references in one text make two calls: each reference gets a token of its own.
    EXPECT_EQ(g_log.calls, 2) << "select tokens are not cached by name";
    EXPECT_EQ(Compile(*factory, u"#Door({x})"), "Door");
    EXPECT_EQ(g_log.lastDefinition, u"Door");
    // A pair in no row, under a name that is no built-in one.
    EXPECT_EQ(Compile(*factory, u"#Heading"), std::nullopt);
    // The system's own tables: a row whose token is not built yet fails its text.
    CMyUnkPtr<CLngTokenFactoryIm> system = world.MakeFactory();
    EXPECT_EQ(Compile(*system, u"{a} #Fork"), std::nullopt);
}

TEST_F(TokenFactory, CachesACacheableBuiltinTokenUntilReset)
{
    TestTables tables;
    // One row that may be cached and one that may not, both with the logging creator, so the call
    // count shows the difference.
    tables.Builtin(kRowStopName, StandInCreator).Builtin(kRowSelect, StandInCreator);
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory(tables.tables);
    EXPECT_EQ(Compile(*factory, u"#StopName {, } #StopName"), "StopName, StopName");
    EXPECT_EQ(Compile(*factory, u"#StopName"), "StopName");
    // Three references in two texts needed one call, so the cache reaches beyond a single text.
    EXPECT_EQ(g_log.calls, 1);
    factory->Reset();
    EXPECT_EQ(Compile(*factory, u"#StopName"), "StopName");
    EXPECT_EQ(g_log.calls, 2);
    // Select is built at every reference.
    EXPECT_EQ(Compile(*factory, u"#Select({a}) #Select({b})"), "SelectSelect");
    EXPECT_EQ(g_log.calls, 4);
}

TEST_F(TokenFactory, DoorIsBuiltAtEveryReferenceSinceItHoldsItsArguments)
{
    const SLngTokenTables& system = GetLngTokenTables();
    // Stops before the rows are indexed, since the number 48 below makes sense for a table of this
    // size only.
    ASSERT_EQ(system.builtinCount, 50u);
    EXPECT_EQ(std::u16string(system.builtin[48].name), u"Door");
    EXPECT_EQ(system.builtin[48].cache, 0u);
    // Collects the names of the uncached rows in table order, so changing the cache flag of a row
    // shows up as a readable difference in the string.
    std::u16string uncached;
    for (std::uint32_t i = 0; i < system.builtinCount; ++i)
        if (system.builtin[i].cache == 0)
            uncached += std::u16string(system.builtin[i].name) + u" ";
    EXPECT_EQ(uncached, u"Select FirstUpper String IsEmpty StopArrival Intersection Door ");
    TestTables tables;
    tables.Builtin(48, StandInCreator);
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory(tables.tables);
    EXPECT_EQ(Compile(*factory, u"#Door({a}) #Door({b})"), "DoorDoor");
    // A token cached by name would have answered the second reference with the arguments of the
    // first.
    EXPECT_EQ(g_log.calls, 2);
}

TEST_F(TokenFactory, AResourceTokenIsTheTokenOfTheStringItNames)
{
    world.language->SetString(u"dest.text", u"{toward }");
    world.style->AddToken(u"Destination", eTTSystem, 0).SetResource(0, u"dest.text");
    // Points at an id the language lacks, so its creator throws and the text with "#Branch" does
    // not compile.
    world.style->AddToken(u"Branch", eTTSystem, 0).SetResource(0, u"no.such.string");
    TestTables tables;
    tables.Builtin(kRowDestination, ResourceCreator).Builtin(7, ResourceCreator);
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory(tables.tables);
    EXPECT_EQ(Compile(*factory, u"#Destination"), "toward ");
    EXPECT_EQ(Compile(*factory, u"#Branch"), std::nullopt);
    CMyUnkPtr<CLngTokenI> token;
    // The definition exists but was given resource 0 alone; asking for resource 1 gives false, not
    // an exception.
    EXPECT_FALSE(GetResourceToken(1, world.style->FindTokenPair(u"Destination"), *factory, token));
}

// A string id the language lacks used to give an empty text without a word. The text is still
// empty, and one warning names the id and the language.
TEST_F(TokenFactory, StringTheLanguageLacksIsWarnedAboutOnceAndLeftEmpty)
{
    world.language->SetString(u"greeting", u"{Hello}");
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    // Starts after the factory is made, so the text compared below is what the loop wrote.
    const rovadel::win::DebugOutputCapture capture;
    for (const char16_t* id : {u"no.such.string", u"greeting", u"no.such.string"})
    {
        CMyUnkPtr<CLngStringGeneratorI> generator;
        // Even for the unknown id the call succeeds and gives a generator; the warning is the one
        // sign that a string is absent.
        EXPECT_TRUE(factory->CreateStringGenerator(id, generator));
        EXPECT_TRUE(generator);
    }
    EXPECT_EQ(capture.Text(), u"Directions: warning: the string \"no.such.string\" is not defined "
                              u"in the language en: its text is left empty\n");
}

TEST_F(TokenFactory, SharesTheTokenOfAnIdUntilReset)
{
    world.language->SetString(u"greeting", u"{Hello}");
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    CMyUnkPtr<CLngTokenI> first;
    CMyUnkPtr<CLngTokenI> second;
    ASSERT_TRUE(factory->GetToken(u"greeting", first));
    ASSERT_TRUE(factory->GetToken(u"greeting", second));
    EXPECT_EQ(first.Get(), second.Get());
    factory->Reset();
    ASSERT_TRUE(factory->GetToken(u"greeting", second));
    // first still holds the old token, so the new one cannot land at the same address and the
    // comparison is reliable.
    EXPECT_NE(first.Get(), second.Get());
    // An id without a string compiles to the empty text.
    EXPECT_FALSE(factory->HasToken(u"missing"));
    ASSERT_TRUE(factory->GetToken(u"missing", second));
    EXPECT_EQ(GenerateFor(second, nullptr)->GetCount(), 0u);
}

TEST_F(TokenFactory, BracedTextsBuildEmptySequencesAndConstants)
{
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    CMyUnkPtr<CLngTokenI> token;
    // Empty braces give a sequence without parts, not a constant with an empty string.
    ASSERT_TRUE(factory->ParseToken(u"{}", token));
    EXPECT_NE(dynamic_cast<CLngTokenSequence*>(token.Get()), nullptr);
    EXPECT_EQ(GenerateFor(token, nullptr)->GetCount(), 0u);
    ASSERT_TRUE(factory->ParseToken(u"{text}", token));
    EXPECT_NE(dynamic_cast<CLngTokenConstant*>(token.Get()), nullptr);
    EXPECT_EQ(GenerateFor(token, nullptr)->IsVariable(), 0u);
}

// A text that is one braced literal is made without its tree: whatever the tree would make of
// the text, the text makes; equal literals share one constant until Reset.
TEST_F(TokenFactory, BracedLiteralsCompileAsTheirTreesAndShareConstants)
{
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    // An opening brace inside a literal is an ordinary character, but the first closing brace ends
    // it, so "{a}}" is left with a stray one and fails. Spaces outside the braces are dropped.
    const struct
    {
        const char16_t* text;
        std::optional<std::string> generated;
    } cases[] = {
        {u"{a{b}", "a{b"}, {u"{a}}", std::nullopt}, {u"{a} ", "a"},
        {u" {a}", "a"},    {u"{a", std::nullopt},   {u"{\U00020000x}", "\xF0\xA0\x80\x80x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.text));
        EXPECT_EQ(Compile(*factory, c.text), c.generated);
    }
    CMyUnkPtr<CLngTokenI> first;
    CMyUnkPtr<CLngTokenI> second;
    ASSERT_TRUE(factory->ParseToken(u"{same}", first));
    // The literal comes by as an argument in between; fetching it once more must still give the
    // first constant.
    ASSERT_TRUE(factory->ParseToken(u"#Select({same})", second));
    ASSERT_TRUE(factory->ParseToken(u"{same}", second));
    EXPECT_EQ(first.Get(), second.Get());
    factory->Reset();
    ASSERT_TRUE(factory->ParseToken(u"{same}", second));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(Compile(*factory, u"{same}"), "same");
}

// Literals are copied by their units: a surrogate pair arrives whole wherever it stands.
TEST_F(TokenFactory, LiteralsKeepTheirSurrogatePairsWhole)
{
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    // Spaces between two literals write nothing, so the second case joins them. Its expected
    // string is split before the "b" because a hex escape takes in as many hex digits as follow,
    // and b is one.
    const struct
    {
        const char16_t* text;
        const char* generated;
    } cases[] = {
        {u"{\U00020000}", "\xF0\xA0\x80\x80"},
        {u"{a\U00020000} {\U00020000b}", "a\xF0\xA0\x80\x80\xF0\xA0\x80\x80"
                                         "b"},
        {u"#Select({\U00020000\U00020000})", "\xF0\xA0\x80\x80\xF0\xA0\x80\x80"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.text));
        EXPECT_EQ(Compile(*factory, c.text), std::optional<std::string>(c.generated));
    }
}

TEST_F(TokenFactory, AnythingThatResolvesToNothingFailsTheWholeText)
{
    world.language->SetString(u"known", u"{k}");
    // The mapping has an entry for "a", while @known generates "k". "@Map(@known)" compiles all
    // the same, since keys are looked up when text is generated.
    world.language->AddMapping(u"Map").Add(u"a", u"{b}");
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    // An unresolved name fails the text from any depth: #Nothing sits three tokens down in the
    // sixth case. A wrong number or kind of arguments has the same effect.
    const struct
    {
        const char16_t* text;
        bool compiles;
    } cases[] = {
        {u"{a} @known", true},
        {u"{a} @unknown", false},
        {u"@Map(@known)", true},
        {u"@Missing(@known)", false},
        {u"#Select(#Nothing)", false},
        {u"#Select(#FirstUpper(#IsEmpty({x}, #Nothing)))", false},
        {u"#Select(5)", false},
        {u"#IsEmpty({a}, {b})", true},
        {u"#IsEmpty({a})", false},
        {u"#IsEmpty({a}, {b}, {c}, {d})", false},
        {u"{a", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.text));
        EXPECT_EQ(Parses(*factory, c.text), c.compiles);
    }
}

TEST_F(TokenFactory, NumbersOutsideThe32BitRangeFailInsteadOfWrapping)
{
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    // 2147483647 is the largest signed 32-bit value and the next number fails. 4294967297 is 2^32
    // + 1, which would turn into 1 if the upper bits were cut off.
    const struct
    {
        const char16_t* text;
        bool compiles;
    } cases[] = {
        {u"#String(2)", true},           {u"#String(2147483647)", true},
        {u"#String(2147483648)", false}, {u"#String(4294967297)", false},
        {u"#String(x)", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.text));
        CMyUnkPtr<CLngTokenI> token;
        ASSERT_EQ(factory->ParseToken(c.text, token), c.compiles);
    }
    CMyUnkPtr<CLngTokenI> token;
    ASSERT_TRUE(factory->ParseToken(u"#String(2)", token));
    // A number in range is enough to compile; without a record to read strings from, it is
    // generating that throws.
    EXPECT_THROW(GenerateFor(token, nullptr), std::runtime_error) << "no string reader";
}

// Every self-reference fails its text instead of recursing; the factory stays usable.
TEST_F(TokenFactory, SelfReferencesFailTheTextInsteadOfOverflowingTheStack)
{
    // The cycles take different ways: a string naming itself with either mark, two strings naming
    // each other, a mapping whose value names the mapping, and a string and a token that lead to
    // one another.
    world.language->SetString(u"self", u"{a} @self");
    world.language->SetString(u"markedSelf", u"{a} @@markedSelf");
    world.language->SetString(u"A", u"@B");
    world.language->SetString(u"B", u"{b} @A");
    world.language->AddMapping(u"Loop").Add(u"x", u"@Loop(@key)");
    world.language->SetString(u"key", u"{x}");
    world.language->SetString(u"dest", u"{to } #Destination");
    world.language->SetString(u"unrelated", u"{fine}");
    world.style->AddToken(u"Destination", eTTSystem, 0).SetResource(0, u"dest");
    TestTables tables;
    tables.Builtin(kRowDestination, ResourceCreator).Builtin(kRowTotalLength, FormatCreator);
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory(tables.tables);
    for (const char16_t* text : {u"@self", u"@@self", u"@markedSelf", u"@A", u"@B", u"@Loop(@key)",
                                 u"#Destination", u"@dest", u"#TotalLength"})
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(text));
        EXPECT_FALSE(Parses(*factory, text));
        // Checked after each refusal: whatever the factory tracks while compiling must be undone
        // on failure, or later texts would suffer.
        EXPECT_EQ(Compile(*factory, u"@unrelated"), "fine");
    }
    // Enters by id instead of through a text, since the cycle has to be noticed on this way in as
    // well.
    for (const char16_t* id : {u"self", u"A", u"dest"})
    {
        CMyUnkPtr<CLngTokenI> token;
        EXPECT_FALSE(factory->GetToken(id, token));
    }
}

TEST_F(TokenFactory, CapsHowDeepTextsMayNameEachOther)
{
    // s0 names s1, which names s2, ... : a long chain fails once it nests too deep.
    for (int i = 0; i < 2000; ++i)
        world.language->SetString(u"s" + rovadel::crt::Utf8ToUtf16(std::to_string(i)),
                                  u"{.} @s" + rovadel::crt::Utf8ToUtf16(std::to_string(i + 1)));
    world.language->SetString(u"s2000", u"{end}");
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.MakeFactory();
    CMyUnkPtr<CLngTokenI> token;
    // Compiling s0 would mean following 2000 names, one inside the other.
    EXPECT_FALSE(factory->GetToken(u"s0", token));
    // s1990 to s1999 write one dot each and s2000 the end, so ten dots show that a short chain
    // passes, even after the failed one.
    EXPECT_EQ(Compile(*factory, u"@s1990"), "..........end");

    // Texts nested deeply themselves, naming each other: d0 holds 200 levels around @d1, ...
    const auto number = [](int i) { return rovadel::crt::Utf8ToUtf16(std::to_string(i)); };
    // Ten names in a row are few, but with 200 nested calls in each text they come to 2000 levels.
    // The cap must therefore count the nesting inside texts and not just the names followed.
    for (int i = 0; i < 10; ++i)
    {
        std::u16string text;
        for (int k = 0; k < 200; ++k)
            text += u"#Select(";
        text += u"@d" + number(i + 1) + std::u16string(200, u')');
        world.language->SetString(u"d" + number(i), text);
    }
    world.language->SetString(u"d10", u"{end}");
    CMyUnkPtr<CLngTokenFactoryIm> deep = world.MakeFactory();
    EXPECT_FALSE(deep->GetToken(u"d0", token));
    // d9 alone has 200 levels around d10 and stays within the cap.
    EXPECT_EQ(Compile(*deep, u"@d9"), "end");
}

// @x and @@x compile one text with two marks; neither hands its token to the other.
TEST_F(TokenFactory, VariableMarksKeepTheirOwnTokensWhateverTheOrder)
{
    // Both orders are run because the token compiled first is the one that could wrongly be reused
    // for the other mark.
    for (const bool markedFirst : {false, true})
    {
        SCOPED_TRACE(markedFirst ? "@@ first" : "@ first");
        // A fresh world for each order, so no token from the previous round is still around.
        FactoryWorld local;
        local.language->SetString(u"street", u"{on } NAME");
        ItemsWorld route({rovadel::test::EdgeRecord(1)});
        local.network->SetRoute(route.path);
        const std::uint32_t name = local.network->AddAttribute(u"NAME", kAttributeValueText);
        // The street has an empty name, so "{on } NAME" comes out as nothing, which is where the
        // two marks differ.
        local.network->SetString(0, name, u"");
        route.AddItem(SPathPosition(0, 0.0));
        CMyUnkPtr<CLngTokenFactoryIm> factory = local.MakeFactory();
        if (markedFirst)
        {
            // With @@ the empty street empties the text around it too; with @ it counts as an
            // empty piece and "Turn " remains.
            EXPECT_EQ(Compile(*factory, u"{Turn } @@street", &route.record), "");
            EXPECT_EQ(Compile(*factory, u"{Turn } @street", &route.record), "Turn ");
        }
        else
        {
            EXPECT_EQ(Compile(*factory, u"{Turn } @street", &route.record), "Turn ");
            EXPECT_EQ(Compile(*factory, u"{Turn } @@street", &route.record), "");
        }
    }
}

} // namespace
