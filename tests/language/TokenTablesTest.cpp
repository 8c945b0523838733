// The system's token tables as a whole: every built-in name and select kind builds its token
// against a complete style, cached rows once per factory, and each creator refuses what it
// requires when it is missing.

#include "FakeSignTables.h"
#include "ValueTokensWorld.h"
#include "support/route/PlanarCalculator.h"
#include "tokens/CLngStructuralTokens.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenResultCache.h"
#include "tokens/CLngTokenResults.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

namespace
{

using namespace value_tokens_test;
using namespace sign_tables_test;

// These counts size the call counters and the copied table at compile time, so they cannot be read
// from the system's tables. The first test asserts that they agree; a new row needs a new count
// and a new case.
constexpr std::uint32_t kBuiltinRows = 50;
constexpr std::uint32_t kSelectRows = 7;

// The built-in names said through a duration format.
constexpr const char16_t* kDurationNames[] = {u"TotalTimeSpan",     u"ItemTime",
                                              u"TravelTime",        u"StopStayTime",
                                              u"StopWaitTime",      u"StopViolationTime",
                                              u"StopFullTime",      u"TotalStopStayTime",
                                              u"TotalStopWaitTime", u"TotalStopViolationTime",
                                              u"TotalStopFullTime", u"RestDuration",
                                              u"TZChange"};

// A style, language, network, facts and data sources that give every token what it needs; the
// names in leftOut (attributes, facts, token definitions, resource names) are left out.
struct CompleteWorld : ValueTokensWorld
{
    // leftOut is set before the body runs, because the steps below ask Keeps. A name that nothing
    // here checks leaves out nothing, so a misspelt entry in a case yields a complete world and
    // the expected failure does not come.
    explicit CompleteWorld(std::set<std::u16string> without = {}) : leftOut(std::move(without))
    {
        for (const auto& [name, type] :
             {std::pair{u"LENGTH", kAttributeValueDouble},
              std::pair{u"TIME", kAttributeValueDouble},
              std::pair{u"UTC_SHIFT", kAttributeValueInteger},
              std::pair{u"ROADGROUP", kAttributeValueInteger},
              std::pair{u"SIGN_ID", kAttributeValueInteger},
              std::pair{u"NAME", kAttributeValueText}, std::pair{u"SHAPE", kAttributeValueShape},
              std::pair{u"LANDMARK_GUIDANCE_NAME", kAttributeValueText},
              std::pair{u"LANDMARK_PASSAGE_NAME", kAttributeValueText},
              std::pair{u"LANDMARK_GUIDANCE_PREPOSITION", kAttributeValueText},
              std::pair{u"LANDMARK_PASSAGE_PREPOSITION", kAttributeValueText}})
            if (Keeps(name))
                network->AddAttribute(name, type);
        // "tables" is not an attribute or a token, only a key for leaving out the planar
        // calculator. The EnterPoint case uses it.
        if (Keeps(u"tables"))
            network->SetTables(MakePlanarCalculator());
        for (const char16_t* fact : {u"LeftStreetSide", u"RightStreetSide"})
            if (Keeps(fact))
                facts->AddFact(fact);

        CMyUnkPtr<FakeSignTable> signs = MakeMyUnk<FakeSignTable>(
            std::vector<std::u16string>{u"Toward0", u"Branch0", u"Branch0Dir", u"ExitName"});
        CMyUnkPtr<FakeSignTable> entrances =
            MakeMyUnk<FakeSignTable>(std::vector<std::u16string>{u"Shape", u"Label"});
        // The source name "Entrances" must match parameter 104 of the EnterPoint definition below.
        CMyUnkPtr<FakeDataSources> sources = MakeMyUnk<FakeDataSources>();
        sources->Add(CreateCustomDataSource(u"SIGNPOSTS", signs))
            .Add(MakeMyUnk<FakeDataSource>(u"Entrances", entrances, 0u, 1u));
        dataSources = sources;

        // The definitions below refer to these three strings by key, as resources, cases and
        // sectors, so a key renamed here must be renamed there too.
        language->SetString(u"sign", u"#String(0)")
            .SetString(u"left", u"{left}")
            .SetString(u"right", u"{right}");
        for (const char16_t* name :
             {u"TotalLength", u"ItemLength", u"StopLength", u"CumulativeDistance"})
            Measure(name, u"#Distance(1) { mi}");
        // One format serves every duration name. Each is still defined separately, so a case can
        // remove one duration and leave the others in place.
        for (const char16_t* name : kDurationNames)
            Measure(name, u"#TotalSeconds { s}");
        // These three share one shape: parameter 101 names the attribute "SIGN_ID" and resource 0
        // names the string "sign". Leaving out a name removes its definition, while leaving out
        // "SIGN_ID" removes only the attribute.
        for (const char16_t* name : {u"Destination", u"Branch", u"SignpostExit"})
            if (Keeps(name))
                style->AddToken(name, eTTSystem, 0)
                    .SetParam(101, u"SIGN_ID")
                    .SetResource(0, u"sign");
        if (Keeps(u"Connection"))
            style->AddToken(u"Connection", eTTSystem, 0).SetParam(102, u"NAME");
        if (Keeps(u"StopSide"))
        {
            // The definition exists even when one of its resources is left out. "SideLeft" and
            // "SideRight" are keys for this purpose alone, which lets the StopSide case test a
            // missing resource separately from a missing definition.
            FakeTokenDefinition& side = style->AddToken(u"StopSide", eTTSystem, 0);
            if (Keeps(u"SideLeft"))
                side.SetResource(6, u"left");
            if (Keeps(u"SideRight"))
                side.SetResource(7, u"right");
        }
        if (Keeps(u"EnterPoint"))
            style->AddToken(u"EnterPoint", eTTSystem, 0)
                .SetParam(104, u"Entrances")
                .SetParam(103, u"0.05");
        // A single sector from 0 to 360 spans the whole circle, so the definition has no gap
        // between sectors.
        if (Keeps(u"Azimuth"))
            style->AddToken(u"Azimuth", eTTSector, eTFTAzimuth).AddSector(0.0, 360.0, u"left");
        if (Keeps(u"CrossNames"))
            style->AddToken(u"CrossNames", eTTSystem, 0).SetResource(0, u"sign");
        if (Keeps(u"ForkAction"))
            // A system definition reaches the built-in row, not the select table.
            style->AddToken(u"ForkAction", eTTSystem, eTFTForkSide).AddCase(1, u"left");

        // One definition of each select kind.
        style->AddToken(u"Fork", eTTSelect, eTFTForkSide).AddCase(1, u"left");
        // The definitions in this group do not ask Keeps, so leftOut cannot remove them. The
        // select cases rely on that, since they also hand "Course" and "Class" to creators that
        // expect another feed.
        style->AddToken(u"Turn", eTTSector, eTFTTurnAngle).AddSector(0.0, 180.0, u"right");
        style->AddToken(u"Where", eTTSelect, eTFTLandmarkPosition).AddCase(1, u"left");
        style->AddToken(u"Class", eTTSelect, eTFTClassValue).AddCase(3, u"right");
        style->AddToken(u"Doorway", eTTSelect, eTFTDoorTransition).AddCase(1, u"left");
        style->AddToken(u"Course", eTTSelect, eTFTElevationCourse).AddCase(1, u"left");
        style->AddToken(u"Here", eTTPosition, 0).SetParam(107, u"eOTBegin");
        // No reference in the cases uses this definition. It is there to be given to the position
        // row's creator, which must refuse it.
        style->AddToken(u"Nowhere", eTTPosition, 0).SetParam(108, u"ePTNowhere");
    }

    // Attributes, facts, definitions and resources share this one set of names. If one string
    // served in two roles, leaving it out would remove both.
    bool Keeps(const std::u16string& name) const { return leftOut.count(name) == 0; }
    // A left-out measure is skipped entirely, so its name has no definition in the style, rather
    // than one with an empty format.
    void Measure(const char16_t* name, const char16_t* text)
    {
        if (Keeps(name))
            DefineMeasure(name, text);
    }

    std::set<std::u16string> leftOut;
};

// How often each built-in row's creator ran.
std::array<int, kBuiltinRows> g_creatorCalls{};

// The row number is a template parameter, so each row gets a function of its own with the same
// signature as the real creators. The creator data does not say which row was called, and this way
// it need not.
template <std::uint32_t Row>
void CountingCreator(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    // The count goes up before the real creator runs, so a call that fails is counted as well.
    ++g_creatorCalls[Row];
    GetLngTokenTables().builtin[Row].creator(data, token);
}

// The system's tables with every built-in creator counted.
struct CountingTables
{
    // The index pack expands into one assignment pair per row. Copying the whole row first keeps
    // its name and cache flag, and only the creator is then replaced. A row without a creator
    // keeps null, so the wrapper does not hide that it is missing.
    template <std::size_t... Rows> explicit CountingTables(std::index_sequence<Rows...>)
    {
        const SLngTokenTables& system = GetLngTokenTables();
        ((builtin[Rows] = system.builtin[Rows],
          builtin[Rows].creator =
              system.builtin[Rows].creator != nullptr ? &CountingCreator<Rows> : nullptr),
         ...);
        // tables points into this object's own builtin array. The object must therefore outlive a
        // factory made from it, and a copy would still point at the array of the original. The
        // select rows are passed through uncounted.
        tables = {builtin.data(), kBuiltinRows, system.select, system.selectCount};
    }
    std::array<SLngBuiltinTokenRow, kBuiltinRows> builtin{};
    SLngTokenTables tables;
};

// One built-in row: a reference that builds it, and what its creator refuses.
struct SRowCase
{
    // The name serves three purposes: it finds the row in the system's table, it looks up the
    // style definition for the failing creation, and with a leading "#" it forms the bare
    // reference.
    const char16_t* name;
    // This text must compile in a complete world. It is written twice into one text there, so it
    // has to be valid next to a copy of itself.
    const char16_t* reference;
    // Left out of the world for the failure; empty: the row requires nothing it could miss.
    std::set<std::u16string> without;
    // The arguments the failing creation gets (-1: none at all).
    int failingArguments;
    // Null means that the row has no failure to test, and the other failure fields are then
    // unused. Otherwise the whole message is compared, so its spelling must follow the creator's
    // text exactly.
    const char* failure;
};

// The order must match the system's table, which the test checks by name. A case fails in one of
// two ways: something is left out of the world, as with "LENGTH" for TotalLength, or the world is
// complete and the argument count is wrong, as with IsEmpty, which gets 1 argument where its
// reference has 2.
const SRowCase kRowCases[] = {
    {u"Select", u"#Select({a})", {}, 0, "Not implemented"},
    {u"FirstUpper", u"#FirstUpper({a})", {}, 0, "Not implemented"},
    {u"String", u"#String(2)", {}, -1, "Not implemented"},
    {u"IsEmpty", u"#IsEmpty({a},{b})", {}, 1, "Not implemented"},
    {u"StopName", u"#StopName", {}, -1, nullptr},
    {u"Azimuth", u"#Azimuth", {u"Azimuth"}, -1, "Not implemented"},
    {u"Destination", u"#Destination", {u"Destination"}, -1, "Not implemented"},
    {u"Branch", u"#Branch", {u"ROADGROUP"}, -1, "Not implemented"},
    {u"SignpostExit", u"#SignpostExit", {u"SignpostExit"}, -1, "Not implemented"},
    {u"Connection", u"#Connection", {u"Connection"}, -1, "Not implemented"},
    {u"StopSide", u"#StopSide", {u"SideLeft"}, -1, "User erro."},
    {u"CrossNames", u"#CrossNames", {u"CrossNames"}, -1, "Not implemented"},
    {u"ExitNumber", u"#ExitNumber", {}, -1, nullptr},
    {u"ForkAction", u"#ForkAction", {u"ForkAction"}, -1, "Not implemented"},
    {u"StreetSide", u"#StreetSide", {u"RightStreetSide"}, -1, "Not implemented"},
    {u"Restriction", u"#Restriction", {}, -1, nullptr},
    {u"EnterPoint", u"#EnterPoint", {u"tables"}, -1, "Not implemented"},
    {u"TotalLength", u"#TotalLength", {u"LENGTH"}, -1, "User erro."},
    {u"ItemLength", u"#ItemLength", {u"LENGTH"}, -1, "User erro."},
    {u"StopLength", u"#StopLength", {u"StopLength"}, -1, "Not implemented"},
    {u"CumulativeDistance", u"#CumulativeDistance", {u"CumulativeDistance"}, -1, "Not implemented"},
    {u"TotalTimeSpan", u"#TotalTimeSpan", {u"TotalTimeSpan"}, -1, "Not implemented"},
    {u"ItemTime", u"#ItemTime", {u"ItemTime"}, -1, "Not implemented"},
    {u"TravelTime", u"#TravelTime", {u"TravelTime"}, -1, "Not implemented"},
    {u"StopStayTime", u"#StopStayTime", {u"StopStayTime"}, -1, "Not implemented"},
    {u"StopWaitTime", u"#StopWaitTime", {u"StopWaitTime"}, -1, "Not implemented"},
    {u"StopViolationTime", u"#StopViolationTime", {u"StopViolationTime"}, -1, "Not implemented"},
    {u"StopFullTime", u"#StopFullTime", {u"StopFullTime"}, -1, "Not implemented"},
    {u"TotalStopStayTime", u"#TotalStopStayTime", {u"TotalStopStayTime"}, -1, "Not implemented"},
    {u"TotalStopWaitTime", u"#TotalStopWaitTime", {u"TotalStopWaitTime"}, -1, "Not implemented"},
    {u"TotalStopViolationTime",
     u"#TotalStopViolationTime",
     {u"TotalStopViolationTime"},
     -1,
     "Not implemented"},
    {u"TotalStopFullTime", u"#TotalStopFullTime", {u"TotalStopFullTime"}, -1, "Not implemented"},
    {u"ArriveTime", u"#ArriveTime", {}, -1, nullptr},
    {u"DepartTime", u"#DepartTime", {}, -1, nullptr},
    {u"StopTimeWindowStart", u"#StopTimeWindowStart", {}, -1, nullptr},
    {u"StopTimeWindowEnd", u"#StopTimeWindowEnd", {}, -1, nullptr},
    {u"StopArrival", u"#StopArrival({a},{b})", {}, 1, "Not implemented"},
    {u"TotalETAStart", u"#TotalETAStart", {}, -1, nullptr},
    {u"TotalETAEnd", u"#TotalETAEnd", {}, -1, nullptr},
    {u"TotalTimeStart", u"#TotalTimeStart", {}, -1, nullptr},
    {u"TotalTimeEnd", u"#TotalTimeEnd", {}, -1, nullptr},
    {u"DayNumber", u"#DayNumber", {}, -1, nullptr},
    {u"RestDuration", u"#RestDuration", {u"RestDuration"}, -1, "Not implemented"},
    {u"TZChange", u"#TZChange", {u"TZChange"}, -1, "Not implemented"},
    {u"Sign", u"#Sign", {}, -1, nullptr},
    {u"LandmarkName", u"#LandmarkName", {u"LANDMARK_PASSAGE_NAME"}, -1, "User erro."},
    {u"LandmarkPreposition",
     u"#LandmarkPreposition",
     {u"LANDMARK_GUIDANCE_PREPOSITION"},
     -1,
     "User erro."},
    {u"Intersection", u"#Intersection({a})", {}, 0, "Not implemented"},
    {u"Door", u"#Door({a})", {}, -1, nullptr},
    {u"ItemNumber", u"#ItemNumber", {}, -1, nullptr},
};

// An unknown name gives kBuiltinRows, one past the last valid row. The built-in test asserts
// against that before indexing; the select test indexes directly with "ForkAction", so that name
// has to exist.
std::uint32_t RowOf(const char16_t* name)
{
    const SLngTokenTables& system = GetLngTokenTables();
    for (std::uint32_t i = 0; i < system.builtinCount; ++i)
        if (std::u16string(system.builtin[i].name) == name)
            return i;
    return kBuiltinRows;
}

// The failure of the row's creator in world, with count literal arguments (-1: none).
std::string CreatorFailure(CompleteWorld& world, std::uint32_t row, const char16_t* name, int count)
{
    // The creator is called directly, with the data filled in by hand, because ParseToken reports
    // only success or failure and the message would be lost.
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory();
    CLngTokenCreateData data;
    data.context = &factory->GetContext();
    data.tokenFactory = factory.Get();
    // The same factory object fills both roles, token factory and measure state, so measures built
    // through either share one state.
    data.measureState = factory.Get();
    world.style->Network().GetNamesSetup(data.namesSetup);
    data.cache = MakeMyUnk<CLngTokenResultCache>();
    data.definition = world.style->FindTokenPair(name);
    // A count of -1 leaves the argument collection unset, while 0 passes a collection that is
    // empty. The Select case uses 0 and the String case -1, so the two kinds of absence are both
    // covered.
    if (count >= 0)
    {
        data.arguments = MakeMyUnk<CLngTokenColl>();
        // Each argument is a constant token over the one-piece text "a", made without the parser.
        // Only the number of arguments matters to the cases that use them.
        for (int i = 0; i < count; ++i)
            data.arguments->Add(MakeMyUnk<CLngTokenConstant>(
                MakeMyUnk<CLngTokenResultSimple>(MakeMyUnk<CLngTokenTextIm>(u"a"), 0u)));
    }
    CMyUnkPtr<CLngTokenI> token;
    return FailureOf([&] { GetLngTokenTables().builtin[row].creator(data, token); });
}

TEST(TokenTables, EveryBuiltinNameBuildsOncePerFactoryAndRefusesWhatItLacks)
{
    const SLngTokenTables& system = GetLngTokenTables();
    // These are assertions rather than expectations because the loops below index both tables up
    // to the constants. Going on after a mismatch could read past the end of one of them.
    ASSERT_EQ(system.builtinCount, kBuiltinRows);
    ASSERT_EQ(system.selectCount, kSelectRows);
    // Every row has its case, in the table's order.
    ASSERT_EQ(std::size(kRowCases), std::size_t{kBuiltinRows});
    // Comparing names row by row catches a swap or an insertion that the equal sizes alone would
    // let through.
    for (std::uint32_t row = 0; row < kBuiltinRows; ++row)
        EXPECT_EQ(std::u16string(system.builtin[row].name), kRowCases[row].name);
    for (const SRowCase& c : kRowCases)
    {
        const std::string name = rovadel::crt::Utf16ToUtf8(c.name);
        SCOPED_TRACE(name);
        const std::uint32_t row = RowOf(c.name);
        ASSERT_LT(row, kBuiltinRows);
        ASSERT_NE(system.builtin[row].creator, nullptr);

        // The counters are global, so they are cleared for each case. Otherwise the calls made for
        // earlier rows would be added to this one.
        g_creatorCalls = {};
        CompleteWorld world;
        // The counting tables are declared before the factory and so are destroyed after it, which
        // keeps the table pointers valid for as long as the factory lives.
        const CountingTables counting(std::make_index_sequence<kBuiltinRows>{});
        CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory(counting.tables);
        // For Azimuth the text is "#Azimuth {,} #Azimuth". Two references in one text show whether
        // the second reuses the first token.
        const std::u16string twice = std::u16string(c.reference) + u" {,} " + c.reference;
        CMyUnkPtr<CLngTokenI> token;
        EXPECT_TRUE(factory->ParseToken(twice.c_str(), token));
        // A row with its cache flag set runs its creator once for the two references; a row
        // without it runs the creator for each, giving 2.
        EXPECT_EQ(g_creatorCalls[row], system.builtin[row].cache != 0 ? 1 : 2);

        if (c.failure == nullptr)
            continue;
        // When the case leaves nothing out, this world is complete, and the refusal must come from
        // the argument count alone.
        CompleteWorld lacking(c.without);
        EXPECT_EQ(CreatorFailure(lacking, row, c.name, c.failingArguments), c.failure);
        // The factory turns the failure into the failure of the text alone.
        CMyUnkPtr<CLngTokenFactoryIm> failing = lacking.Factory();
        if (c.without.empty())
        {
            // With nothing left out the full reference would compile, so the name is tried without
            // arguments. The other branch repeats the very reference that compiled above, which
            // ties its failure to what was left out.
            const std::u16string bare = std::u16string(u"#") + c.name;
            EXPECT_FALSE(failing->ParseToken(bare.c_str(), token));
        }
        else
            EXPECT_FALSE(failing->ParseToken(c.reference, token));
        // The same factory is used again after the failure, to show that a refused text does not
        // leave it unusable.
        EXPECT_TRUE(failing->ParseToken(u"{still compiles}", token));
    }
}

// One select row: the definition a reference names, and what the row's creator refuses.
struct SSelectCase
{
    // The token type and the feed type together identify a select row. Both are checked, since
    // several rows share eTTSelect and differ only in the feed.
    std::uint32_t tokenType;
    std::uint32_t feedType;
    const char16_t* reference;
    // The definition the failing creation gets (null: none).
    const char16_t* failingDefinition;
    // The message depends on the refusal: a missing definition gives "Not implemented", while a
    // definition with another feed gives "User erro.".
    const char* failure;
};

// The order matters, because the test pairs each case with the table row of the same index. The
// Class and Course rows are each given the other's definition, so both creators see one that is
// valid in itself but has the wrong feed.
const SSelectCase kSelectCases[] = {
    {eTTSelect, eTFTForkSide, u"#Fork", nullptr, "Not implemented"},
    {eTTSector, eTFTTurnAngle, u"#Turn", nullptr, "Not implemented"},
    {eTTSelect, eTFTLandmarkPosition, u"#Where", nullptr, "Not implemented"},
    {eTTSelect, eTFTClassValue, u"#Class", u"Course", "User erro."},
    {eTTSelect, eTFTDoorTransition, u"#Doorway", u"Course", "User erro."},
    {eTTSelect, eTFTElevationCourse, u"#Course", u"Class", "User erro."},
    {eTTPosition, 0, u"#Here({a})", u"Nowhere", "Not implemented"},
};

TEST(TokenTables, EverySelectKindBuildsFromItsDefinitionAndRefusesAnotherFeed)
{
    const SLngTokenTables& system = GetLngTokenTables();
    // The loop below indexes the cases by row, so the sizes must agree before it starts.
    ASSERT_EQ(std::size(kSelectCases), std::size_t{system.selectCount});
    // One world serves all rows, unlike in the built-in test, because nothing is left out and the
    // failing creations only look definitions up in it.
    CompleteWorld world;
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory();
    for (std::uint32_t row = 0; row < system.selectCount; ++row)
    {
        const SSelectCase& c = kSelectCases[row];
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.reference));
        EXPECT_EQ(system.select[row].tokenType, c.tokenType);
        EXPECT_EQ(system.select[row].feedType, c.feedType);
        ASSERT_NE(system.select[row].creator, nullptr);
        CMyUnkPtr<CLngTokenI> token;
        EXPECT_TRUE(factory->ParseToken(c.reference, token));

        // The data is built anew for each row, so a definition set for one row cannot carry over
        // to a later one whose failing definition is null.
        CLngTokenCreateData data;
        data.context = &factory->GetContext();
        data.tokenFactory = factory.Get();
        world.style->Network().GetNamesSetup(data.namesSetup);
        data.cache = MakeMyUnk<CLngTokenResultCache>();
        if (c.failingDefinition != nullptr)
            data.definition = world.style->FindTokenPair(c.failingDefinition);
        // The creator is called directly, as in CreatorFailure, so that its message can be
        // compared.
        EXPECT_EQ(FailureOf([&] { system.select[row].creator(data, token); }), c.failure);
    }

    // A fork definition builds the token of the built-in "ForkAction"; a select definition of
    // the azimuth matches no row and, its name being no built-in one, fails.
    CMyUnkPtr<CLngTokenI> fork;
    CMyUnkPtr<CLngTokenI> forkAction;
    // Both creators get the same data with the same "Fork" definition, so a difference between the
    // tokens could come only from the creators.
    CLngTokenCreateData data;
    data.context = &factory->GetContext();
    data.tokenFactory = factory.Get();
    world.style->Network().GetNamesSetup(data.namesSetup);
    data.cache = MakeMyUnk<CLngTokenResultCache>();
    data.definition = world.style->FindTokenPair(u"Fork");
    // Row 0 is the fork row, as the first entry of kSelectCases has just confirmed. Moving that
    // row means changing this index.
    system.select[0].creator(data, fork);
    system.builtin[RowOf(u"ForkAction")].creator(data, forkAction);
    // typeid is applied to the tokens themselves. Applied to the smart pointers, it would name the
    // same pointer class twice and the check would prove nothing.
    CLngTokenI& made = *fork;
    CLngTokenI& builtin = *forkAction;
    EXPECT_EQ(typeid(made), typeid(builtin));
    world.style->AddToken(u"Heading", eTTSelect, eTFTAzimuth).AddCase(1, u"left");
    // The style has gained a definition since the first factory was made, so a new factory is made
    // to compile against the changed style.
    CMyUnkPtr<CLngTokenFactoryIm> again = world.Factory();
    CMyUnkPtr<CLngTokenI> token;
    EXPECT_FALSE(again->ParseToken(u"#Heading", token));
    // The fork reference still compiles on the factory that has just refused "#Heading", so one
    // definition without a row does not spoil the rest.
    EXPECT_TRUE(again->ParseToken(u"#Fork", token));
}

TEST(TokenTables, CountedArgumentsAndTheAttributesThatMayBeMissing)
{
    CompleteWorld world;
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory();
    CMyUnkPtr<CLngTokenI> token;
    // IsEmpty takes two or three arguments, so one and four are both refused. The other two texts
    // get the count right but the kind wrong: a number where Select is given text elsewhere, and
    // text where String is given a number.
    for (const char16_t* text :
         {u"#IsEmpty({a})", u"#IsEmpty({a},{b},{c},{d})", u"#Select(5)", u"#String({x})"})
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(text));
        EXPECT_FALSE(factory->ParseToken(text, token));
    }
    EXPECT_TRUE(factory->ParseToken(u"#IsEmpty({a},{b},{c})", token));
    // StopArrival takes exactly two arguments, so the counts on either side of that, one and
    // three, are tried.
    EXPECT_FALSE(factory->ParseToken(u"#StopArrival({a})", token));
    EXPECT_FALSE(factory->ParseToken(u"#StopArrival({a},{b},{c})", token));
    // "TIME" and "UTC_SHIFT" may be missing; "LENGTH" may not.
    CompleteWorld noTime({u"TIME", u"UTC_SHIFT", u"LENGTH"});
    CMyUnkPtr<CLngTokenFactoryIm> without = noTime.Factory();
    for (const char16_t* text : {u"#TotalTimeSpan", u"#ItemTime", u"#TravelTime", u"#TZChange"})
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(text));
        EXPECT_TRUE(without->ParseToken(text, token));
    }
    // The factory that has just built the four time tokens refuses this one, so the world is
    // usable and only the need for "LENGTH" sets the reference apart.
    EXPECT_FALSE(without->ParseToken(u"#TotalLength", token));
}

} // namespace
