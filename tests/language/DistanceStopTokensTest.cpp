// The tokens of lengths, of the item's number, of the stop being written and of plain route facts
// at the item: totals and item lengths through the caller's length cache, stop names and sides,
// connections, violated restrictions and street sides.

#include "ValueTokensWorld.h"
#include "core/CMyURLStrExImpl.h"
#include "core/TextFormat.h"
#include "factory/RouteTokenCreators.h"
#include "generator/CFactsAccessI.h"
#include "route/CNetworkAttributeI.h"
#include "tokens/CStopItemTokens.h"
#include "support/core/ScopedThreadLocale.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{

using namespace value_tokens_test;
using factory_test::GenerateFor;

// Fixture for the length tokens on a route of five elements. Its LENGTH values are all sums of
// powers of two, so they add up without rounding error and the expected texts are exact.
class LengthTokens : public ::testing::Test
{
  protected:
    LengthTokens() : route(world, 5)
    {
        length = world.network->AddAttribute(u"LENGTH", kAttributeValueDouble);
        const double lengths[] = {0.5, 0.25, 2.0, 1.0, 4.0};
        for (std::uint32_t e = 0; e < 5; ++e)
            world.network->SetDouble(e, length, lengths[e]);
        // Seven decimals say lengths down to the smallest distance.
        world.DefineMeasure(u"TotalLength", u"#Distance(7) { mi}");
        world.DefineMeasure(u"ItemLength");
        world.DefineMeasure(u"StopLength");
        world.DefineMeasure(u"CumulativeDistance", u"#Distance(7) { mi}");
        // The factory is made last, after LENGTH and the four measure definitions are in the
        // world. Creating the total and item length tokens fails when the network has no LENGTH.
        factory = world.Factory();
    }

    std::optional<std::string> Text(const char16_t* expression)
    {
        return Compile(*factory, expression, &route.record);
    }

    // Declaration order matters: route is constructed from world, so world has to come first, and
    // it is destroyed after both the route and the factory.
    ValueTokensWorld world;
    RouteWorld route;
    std::uint32_t length = 0;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
};

// The elements add up to 0.5 + 0.25 + 2.0 + 1.0 + 4.0 = 7.75, and the extra length 0.125 of stop A
// makes 7.875. Stop B, added without an extra length, contributes nothing.
TEST_F(LengthTokens, TotalLengthAddsTheStopsAndIsSaidOnlyAboveTheSmallestDistance)
{
    route.AddItem(SPathPosition(0, 0.0));
    route.AddStop(u"A", 0, 0.125);
    route.AddStop(u"B");
    EXPECT_EQ(Text(u"#TotalLength"), "7.8750000 mi");
    EXPECT_EQ(route.lengths.totalComputed, 1u);
    EXPECT_DOUBLE_EQ(route.lengths.total, 7.875);
    // A total the output computed already is taken as it is.
    route.lengths.total = 2.5;
    // totalComputed is still 1 from the first text, so the token reads lengths.total and does not
    // sum the route again; 2.5 could not come from the network.
    EXPECT_EQ(Text(u"#TotalLength"), "2.5000000 mi");

    struct Case
    {
        double total;
        const char* text;
    };
    // The limit itself counts as too short: only a total strictly above kLngSmallestDistance is
    // said. An empty total also takes the literal "Total: " with it, since both stand in one
    // expression.
    for (const Case& c : {Case{kLngSmallestDistance, ""}, Case{0.0, ""},
                          Case{kLngSmallestDistance * 2.0, "Total: 0.0000012 mi"}})
    {
        SCOPED_TRACE(c.total);
        route.lengths.total = c.total;
        EXPECT_EQ(Text(u"{Total: } #TotalLength"), c.text);
    }
}

TEST_F(LengthTokens, ItemLengthSumsTheItemsStretchOnceAndTakesTheOutputsEntry)
{
    route.AddItem(SPathPosition(0, 0.0));
    route.AddItem(SPathPosition(2, 0.25));
    route.AddItem(SPathPosition(4, 0.5));
    route.current->SetCurrentIndex(1);
    // Counting starts here so that earlier requests to the network do not matter. The token is
    // used three times below, but only the first use sums; the others read the entry in
    // lengths.items.
    const std::uint32_t before = world.network->ValueRequests();
    EXPECT_EQ(Text(u"#ItemLength {, } #ItemLength"), "4.50 mi, 4.50 mi");
    EXPECT_EQ(Text(u"#ItemLength"), "4.50 mi");
    EXPECT_EQ(world.network->ValueRequests() - before, 3u) << "LENGTH of elements 2, 3, 4 once";
    // The entries are indexed by item, and the array has grown just far enough to hold index 1,
    // although the route has three items.
    ASSERT_EQ(route.lengths.items.GetSize(), 2);
    EXPECT_EQ(route.lengths.items[1].computed, 1u);
    EXPECT_DOUBLE_EQ(route.lengths.items[1].value, 4.5);
    // The stop's extra length is no part of it, and an entry the output set is taken as it is.
    route.AddStop(u"A", 0, 3.0);
    route.lengths.items[1].value = 7.0;
    EXPECT_EQ(Text(u"#ItemLength"), "7.00 mi");
    // The last item runs to the route end.
    route.current->SetCurrentIndex(2);
    // Half of element 4 remains, 0.5 * 4.0 = 2.0. This entry is computed now, with the stop
    // already on the route, and the stop's 3.0 is still not added.
    EXPECT_EQ(Text(u"#ItemLength"), "2.00 mi");
    // The first one ends at (2, 0.25): nothing of element 2's own LENGTH beyond the quarter.
    route.current->SetCurrentIndex(0);
    // The sum is 0.5 + 0.25 + 0.25 * 2.0 = 1.25.
    EXPECT_EQ(Text(u"#ItemLength"), "1.25 mi");
}

// The end of element 1 and the start of element 2 are one point on the route, though the two
// positions differ in both numbers. The stretch between them is 0, so the whole text, with its
// literal, is empty.
TEST_F(LengthTokens, AnItemWhoseNextItemIsAtTheSamePositionHasNoLength)
{
    route.AddItem(SPathPosition(1, 1.0));
    route.AddItem(SPathPosition(2, 0.0));
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Text(u"{Go } #ItemLength"), "");
    // A zero length is stored as computed too, so the flag, not the value, tells whether an entry
    // has been worked out.
    EXPECT_EQ(route.lengths.items[0].computed, 1u);
    EXPECT_EQ(route.lengths.items[0].value, 0.0);
}

TEST_F(LengthTokens, StopLengthIsTheCurrentStopsExtraLength)
{
    route.AddItem(SPathPosition(0, 0.0));
    CDirStopIm& stop = route.AddStop(u"A", 0, 0.75);
    EXPECT_EQ(Text(u"{+} #StopLength"), "") << "no current stop";
    // The token goes by record.currentStop alone; a stop that is merely on the route, as in the
    // check above, is not enough.
    route.record.currentStop = &stop;
    EXPECT_EQ(Text(u"{+} #StopLength"), "+0.75 mi");
    const double none = 0.0;
    stop.SetExtraLength(&none);
    EXPECT_EQ(Text(u"{+} #StopLength"), "");
}

// The record holds a pointer to the running length, and while it is unset the token gives an empty
// text. Unlike the total, a set value is said even when it is below the smallest distance.
TEST_F(LengthTokens, CumulativeDistanceOutsideAnItemIsEmptyInsteadOfReadingNothing)
{
    route.AddItem(SPathPosition(0, 0.0));
    EXPECT_EQ(Text(u"{Total so far: } #CumulativeDistance"), "");
    double soFar = kLngSmallestDistance / 2.0;
    route.record.cumulativeLength = &soFar;
    EXPECT_EQ(Text(u"#CumulativeDistance"), "0.0000003 mi") << "said below the smallest distance";
    // The record points at soFar, so the new value is seen without setting cumulativeLength again.
    soFar = 3.5;
    EXPECT_EQ(Text(u"#CumulativeDistance"), "3.5000000 mi");
}

// The creators are called directly here because FailureOf tells which failure occurred, while
// Compile only reports that there is no text. A missing LENGTH gives "User erro.", a missing
// definition "Not implemented".
TEST_F(LengthTokens, LengthTokensNeedTheirFormatAndTheLengthAttribute)
{
    ValueTokensWorld bare;
    bare.DefineMeasure(u"TotalLength");
    bare.DefineMeasure(u"StopLength");
    CLngTokenCreateData data;
    CMyUnkPtr<CLngTokenFactoryIm> bareFactory = bare.Factory();
    data.context = &bareFactory->GetContext();
    data.tokenFactory = bareFactory.Get();
    data.measureState = bareFactory.Get();
    data.cache = MakeMyUnk<CLngTokenResultCache>();
    CMyUnkPtr<CLngTokenI> token;
    // This one definition serves all the creators up to its release; they need it for its format,
    // and the name it was defined under makes no difference to the results below.
    data.definition = bare.style->FindTokenPair(u"TotalLength");
    EXPECT_EQ(FailureOf([&] { CreateTotalLengthToken(data, token); }), "User erro.");
    EXPECT_EQ(FailureOf([&] { CreateItemLengthToken(data, token); }), "User erro.");
    EXPECT_EQ(FailureOf([&] { CreateStopLengthToken(data, token); }), "") << "needs no LENGTH";
    data.definition.Release();
    EXPECT_EQ(FailureOf([&] { CreateStopLengthToken(data, token); }), "Not implemented");
    EXPECT_EQ(FailureOf([&] { CreateCumulativeDistanceToken(data, token); }), "Not implemented");
    // Through the factory a failed requirement fails the text alone.
    EXPECT_EQ(Compile(*bareFactory, u"#TotalLength"), std::nullopt);
    EXPECT_EQ(Compile(*bareFactory, u"{x}"), "x");
}

// Under a held number format a format that reads nothing but its value gives what it gave a
// moment ago for the same value; one that reads the route as well says it anew, and follows it.
TEST(MeasureTexts, OnlyAFormatReadingItsValueAloneRepeatsWhatItSaid)
{
    // The expected texts use a decimal point, so the thread's locale is fixed for the whole test.
    const rovadel::test::ScopedThreadLocale english("en", "US");
    ASSERT_TRUE(english.Ok());
    struct Case
    {
        const char16_t* format;
        const char16_t* before; // compiled first, through the same factory
        // True if two generations under the hold return the same result object, not merely equal
        // text.
        bool repeats;
        const char* first;
        const char* renamed;
    };
    // The total is 3.5 + 4.375 = 7.875, said as 7.9 with one decimal. Dependence on the route may
    // be direct, through #StopName, or hidden behind a language string: @unit holds only a
    // literal, while @to contains #StopName. One case compiles #StopName beforehand, so that the
    // format meets a token the factory has already handled.
    const Case cases[] = {
        {u"#Distance(1) { mi}", nullptr, true, "7.9 mi", "7.9 mi"},
        {u"#IsEmpty(#Distance(1), {}, #Select((#Distance(1) @unit)))", nullptr, true, "7.9 mi",
         "7.9 mi"},
        {u"#Distance(1) { mi to } #StopName", nullptr, false, "7.9 mi to A", "7.9 mi to B"},
        {u"#Distance(1) { mi to } #StopName", u"#StopName", false, "7.9 mi to A", "7.9 mi to B"},
        {u"#Distance(1) @to", nullptr, false, "7.9 to A", "7.9 to B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.format));
        ValueTokensWorld world;
        RouteWorld route(world, 2);
        const std::uint32_t length = world.network->AddAttribute(u"LENGTH", kAttributeValueDouble);
        world.network->SetDouble(0, length, 3.5);
        world.network->SetDouble(1, length, 4.375);
        world.language->SetString(u"unit", u"{ mi}").SetString(u"to", u"{ to } #StopName");
        world.DefineMeasure(u"TotalLength", c.format);
        CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory();
        route.AddItem(SPathPosition(0, 0.0));
        CDirStopIm& stop = route.AddStop(u"A");
        route.record.currentStop = &stop;
        if (c.before != nullptr)
        {
            EXPECT_EQ(Compile(*factory, c.before, &route.record), "A");
        }
        CMyUnkPtr<CLngTokenI> token;
        ASSERT_TRUE(factory->ParseToken(u"#TotalLength", token));
        {
            const NumberFormatHold hold;
            const CMyUnkPtr<CLngTokenResultI> first = GenerateFor(token, &route.record);
            const CMyUnkPtr<CLngTokenResultI> second = GenerateFor(token, &route.record);
            // first is still held while second is generated, so equal addresses mean one shared
            // object and not memory used again.
            EXPECT_EQ(first.Get() == second.Get(), c.repeats);
            EXPECT_EQ(Compile(*factory, u"#TotalLength", &route.record), c.first);
            // The total is unchanged, so a result wrongly repeated for its value alone would still
            // name stop A in the next text.
            stop.SetName(u"B");
            EXPECT_EQ(Compile(*factory, u"#TotalLength", &route.record), c.renamed);
        }
        // Outside a hold nothing is kept.
        const CMyUnkPtr<CLngTokenResultI> unheld = GenerateFor(token, &route.record);
        // unheld keeps its object alive during the comparison, so the second result cannot land at
        // the same address by chance.
        EXPECT_NE(unheld.Get(), GenerateFor(token, &route.record).Get());
    }
}

class StopAndItemTokens : public ::testing::Test
{
  protected:
    StopAndItemTokens() : route(world, 3) {}

    std::optional<std::string> Text(const char16_t* expression)
    {
        // The factory is made at the first text, so that each test can first add its attributes,
        // facts, strings and tokens to the world. Until then the pointer is empty.
        if (!factory)
            factory = world.Factory();
        return Compile(*factory, expression, &route.record);
    }

    ValueTokensWorld world;
    RouteWorld route;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
};

// The second expectation also shows that AddItem makes the new item the current one; other tests
// rely on this when they do not call SetCurrentIndex.
TEST_F(StopAndItemTokens, ItemNumberCountsFromOne)
{
    route.AddItem(SPathPosition(0, 0.0));
    EXPECT_EQ(Text(u"{Step } #ItemNumber"), "Step 1");
    route.AddItem(SPathPosition(1, 0.0));
    route.AddItem(SPathPosition(2, 0.0));
    EXPECT_EQ(Text(u"#ItemNumber"), "3");
}

TEST_F(StopAndItemTokens, StopNameAndSideSpeakOfTheCurrentStop)
{
    world.language->SetString(u"left", u"{on the left}").SetString(u"right", u"{on the right}");
    // Resource 6 holds the key of the left text and resource 7 that of the right one; the keys are
    // looked up in the language strings.
    world.style->AddToken(u"StopSide", eTTSystem, 0)
        .SetResource(6, u"left")
        .SetResource(7, u"right");
    route.AddItem(SPathPosition(2, 1.0), kRouteItemArrival);
    CDirStopIm& stop = route.AddStop(u"Depot", 0);
    // The parentheses keep the side optional: when #StopSide is empty, only the group with its
    // comma drops out. An empty #StopName stands outside the group and empties the whole sentence.
    const char16_t* text = u"{Arrive at } #StopName ({, } #StopSide)";
    EXPECT_EQ(Text(text), "") << "no current stop";
    route.record.currentStop = &stop;
    struct Case
    {
        std::uint32_t curb;
        const char* text;
    };
    // Curb approach 1 selects the right text and 2 the left one; 0 and 3 name no side.
    for (const Case& c : {Case{0, "Arrive at Depot"}, Case{1, "Arrive at Depot, on the right"},
                          Case{2, "Arrive at Depot, on the left"}, Case{3, "Arrive at Depot"}})
    {
        SCOPED_TRACE(c.curb);
        stop.SetCurbApproach(c.curb);
        EXPECT_EQ(Text(text), c.text);
    }
    stop.SetName(u"");
    stop.SetCurbApproach(0);
    EXPECT_EQ(Text(u"{Arrive at } #StopName"), "");
}

TEST_F(StopAndItemTokens, StopSideNeedsBothSideTexts)
{
    world.language->SetString(u"left", u"{on the left}").SetString(u"bad", u"{unclosed");
    struct Case
    {
        const char16_t* left;
        const char16_t* right;
        const char* failure;
    };
    // A side without a resource and one whose key has no language string both give "User erro."; a
    // string that exists but does not parse gives "Not implemented". The same key may serve both
    // sides.
    for (const Case& c :
         {Case{u"left", nullptr, "User erro."}, Case{u"left", u"none", "User erro."},
          Case{u"left", u"bad", "Not implemented"}, Case{u"left", u"left", ""}})
    {
        SCOPED_TRACE(c.failure);
        ValueTokensWorld local;
        local.language->SetString(u"left", u"{on the left}").SetString(u"bad", u"{unclosed");
        FakeTokenDefinition& definition = local.style->AddToken(u"StopSide", eTTSystem, 0);
        definition.SetResource(6, c.left);
        if (c.right != nullptr)
            definition.SetResource(7, c.right);
        CMyUnkPtr<CLngTokenFactoryIm> localFactory = local.Factory();
        CLngTokenCreateData data;
        data.context = &localFactory->GetContext();
        data.tokenFactory = localFactory.Get();
        data.cache = MakeMyUnk<CLngTokenResultCache>();
        data.definition = local.style->FindTokenPair(u"StopSide");
        CMyUnkPtr<CLngTokenI> token;
        EXPECT_EQ(FailureOf([&] { CreateStopSideToken(data, token); }), c.failure);
    }
}

// The attributes are tried in the order of parameter 102, and the first with non-empty text at the
// next item's element wins, so the values are set on elements 1 and 2, not on element 0.
TEST_F(StopAndItemTokens, ConnectionTakesTheFirstListedAttributeWithTextAtTheNextItem)
{
    const std::uint32_t a = world.network->AddAttribute(u"A", kAttributeValueText);
    const std::uint32_t b = world.network->AddAttribute(u"B", kAttributeValueText);
    world.network->SetString(1, a, u"");
    world.network->SetString(1, b, u"Ramp B");
    world.network->SetString(2, a, u"Ramp A");
    world.network->SetString(2, b, u"Ramp B2");
    // Commas and spaces both separate names. Empty pieces and names the network does not know are
    // skipped, which leaves A and B, the count of 2 checked below.
    world.style->AddToken(u"Connection", eTTSystem, 0).SetParam(102, u" A,, Unknown  B ,");
    route.AddItem(SPathPosition(0, 0.0));
    route.AddItem(SPathPosition(1, 0.5));
    route.AddItem(SPathPosition(2, 0.0));
    route.current->SetCurrentIndex(0);
    EXPECT_EQ(Text(u"{via } #Connection"), "via Ramp B") << "A is empty at element 1";
    route.current->SetCurrentIndex(1);
    EXPECT_EQ(Text(u"{via } #Connection"), "via Ramp A");

    CLngTokenCreateData data;
    // This uses the factory that the Text calls above have made, so it has to come after them.
    data.context = &factory->GetContext();
    data.cache = MakeMyUnk<CLngTokenResultCache>();
    data.definition = world.style->FindTokenPair(u"Connection");
    CMyUnkPtr<CLngTokenI> token;
    CreateConnectionToken(data, token);
    EXPECT_EQ(static_cast<CConnectionToken&>(*token).GetAttributeCount(), 2u);
    // A parameter far longer than any working copy is split whole.
    std::u16string names;
    for (int i = 0; i < 400; ++i)
        names += u"Unknown, ";
    // The only known name stands at the very end, after 400 * 9 = 3600 characters, so a list cut
    // short anywhere would lose it and the count could not be 1.
    names += u"B";
    world.style->AddToken(u"Long", eTTSystem, 0).SetParam(102, names);
    data.definition = world.style->FindTokenPair(u"Long");
    CreateConnectionToken(data, token);
    EXPECT_EQ(static_cast<CConnectionToken&>(*token).GetAttributeCount(), 1u);
    world.style->AddToken(u"None", eTTSystem, 0);
    data.definition = world.style->FindTokenPair(u"None");
    EXPECT_EQ(FailureOf([&] { CreateConnectionToken(data, token); }), "User erro.");
    data.definition.Release();
    EXPECT_EQ(FailureOf([&] { CreateConnectionToken(data, token); }), "Not implemented");
}

TEST_F(StopAndItemTokens, RestrictionNamesTheViolatedAttributeAndIsEmptyWithoutItInsteadOfFailing)
{
    // LENGTH goes in before Oneway, so a token that fell back to the first attribute would name
    // the wrong one.
    world.network->AddAttribute(u"LENGTH", kAttributeValueDouble);
    const std::uint32_t oneway = world.network->AddAttribute(u"Oneway", kAttributeValueInteger);
    CRouteItemImpl& item = route.AddItem(SPathPosition(1, 0.0));
    const char16_t* text = u"{Violates } #Restriction";
    // No values, no value of that name, an index the network does not have: nothing, and the
    // texts around it are still generated.
    EXPECT_EQ(Text(text), "");
    CMyUnkPtr<CMyURLStrExImpl> values = MakeMyUnk<CMyURLStrExImpl>();
    // The item keeps this same object, so values set on it later are seen without another
    // SetValues.
    item.SetValues(values);
    EXPECT_EQ(Text(text), "");
    // The token looks the value up under exactly this spelling, so the key must stay as it is. The
    // number is an attribute index, and 17 is beyond the two attributes added here.
    values->SetUInt32(u"VIOLATED_RESTRICITON", 17);
    EXPECT_EQ(Text(text), "");
    EXPECT_EQ(Text(u"{Turn left}"), "Turn left");
    values->SetUInt32(u"VIOLATED_RESTRICITON", oneway);
    EXPECT_EQ(Text(text), "Violates Oneway");
}

TEST_F(StopAndItemTokens, StreetSideSaysTheLeftSideWhereBothFactsOccur)
{
    const std::uint32_t right = world.facts->AddFact(u"RightStreetSide");
    const std::uint32_t left = world.facts->AddFact(u"LeftStreetSide");
    // The last argument links an occurrence to the values stored under that number: 1 carries side
    // 1 for the right fact, 2 carries side 2 for the left. Both occur at this position, and the
    // left wins although the right was added first.
    world.facts->AddOccurrence(right, SPathPosition(1, 0.0), 1);
    world.facts->SetFactValue(1, kFactKeyStreetSide, 1);
    world.facts->AddOccurrence(left, SPathPosition(1, 0.0), 2);
    world.facts->SetFactValue(2, kFactKeyStreetSide, 2);
    world.facts->AddOccurrence(right, SPathPosition(2, 0.5), 1);
    // This occurrence is linked to no side value, so the text at (2, 1.0) is empty although the
    // fact is there.
    world.facts->AddOccurrence(right, SPathPosition(2, 1.0));

    struct Case
    {
        SPathPosition position;
        const char* text;
    };
    for (const Case& c : {Case{SPathPosition(1, 0.0), "side 2"},
                          Case{SPathPosition(0, 1.0), "side 2"}, // the same position
                          Case{SPathPosition(2, 0.5), "side 1"}, Case{SPathPosition(2, 0.25), ""},
                          Case{SPathPosition(0, 0.0), ""}, Case{SPathPosition(2, 1.0), ""}})
    {
        SCOPED_TRACE(::testing::Message() << c.position.element << " " << c.position.fraction);
        // Each added item becomes the current one, so the text below speaks of this case's
        // position.
        route.AddItem(c.position);
        EXPECT_EQ(Text(u"{side } #StreetSide"), c.text);
    }

    SFactPosition found;
    EXPECT_TRUE(FindFactAtPosition(*world.facts, left, SPathPosition(0, 1.0), found));
    // The position returned is the occurrence's own, not the equivalent one that was asked for.
    EXPECT_EQ(found.position, SPathPosition(1, 0.0));
    EXPECT_FALSE(FindFactAtPosition(*world.facts, left, SPathPosition(1, 0.5), found));

    // Without either fact the token cannot be built.
    ValueTokensWorld without;
    // Only the right fact is absent here, and that alone is enough to make the creation fail.
    without.facts->AddFact(u"LeftStreetSide");
    CMyUnkPtr<CLngTokenFactoryIm> withoutFactory = without.Factory();
    CLngTokenCreateData data;
    data.context = &withoutFactory->GetContext();
    CMyUnkPtr<CLngTokenI> token;
    EXPECT_EQ(FailureOf([&] { CreateStreetSideToken(data, token); }), "Not implemented");
}

// Index 5 is past the single item on the route. #Restriction, which is empty for missing values,
// fails here like the others, because the item itself cannot be had.
TEST_F(StopAndItemTokens, AnItemTheViewCannotGiveIsAGenericFailureNotOutOfMemory)
{
    // LENGTH and both street side facts must exist, or the tokens could not be created and the
    // failure would come before Generate is reached.
    world.network->AddAttribute(u"LENGTH", kAttributeValueDouble);
    world.facts->AddFact(u"LeftStreetSide");
    world.facts->AddFact(u"RightStreetSide");
    world.DefineMeasure(u"ItemLength");
    route.AddItem(SPathPosition(0, 0.0));
    route.current->SetCurrentIndex(5);
    for (const char16_t* name : {u"#ItemLength", u"#Restriction", u"#StreetSide"})
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(name));
        CMyUnkPtr<CLngStringGeneratorI> generator;
        if (!factory)
            factory = world.Factory();
        // Building the generator is checked apart from running it: the expression is valid, and
        // only generating for this record fails.
        ASSERT_TRUE(factory->CreateExpressionStringGenerator(name, generator));
        CMyUnkPtr<CLngStringI> string;
        EXPECT_EQ(FailureOf([&] { generator->Generate(&route.record, string); }),
                  "Generic exception");
    }
}

} // namespace
