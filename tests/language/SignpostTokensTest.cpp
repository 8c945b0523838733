// The signpost tokens over a stand-in "SIGNPOSTS" table: which sign an item has, the strings the
// Destination and Branch texts read, the exit name; the enter-point token's nearest feature; the
// record-field text of a table.

#include "FakeSignTables.h"
#include "ValueTokensWorld.h"
#include "core/CMyURLStrExImpl.h"
#include "factory/RouteTokenCreators.h"
#include "tokens/CEnterPointToken.h"
#include "tokens/CSignpostTokens.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{

using namespace value_tokens_test;
using namespace sign_tables_test;

// Item values holding the sign attribute's name as text.
class CTextSignValue : public CMyStrURLIEx
{
  public:
    CTextSignValue(std::u16string name, std::u16string text)
        : m_name(std::move(name)), m_text(std::move(text))
    {
    }
    // Only the exact name, case included, gets an answer: a match hands out the text and returns
    // 1, any other name returns 0 and leaves value untouched. A test must therefore spell the name
    // as the token's parameter does.
    int Get(const char16_t* name, CMyUnkPtr<CRDataType>& value) override
    {
        if (m_name != name)
            return 0;
        CMyUnkPtr<CStringTypeImpl> text = MakeMyUnk<CStringTypeImpl>();
        text->SetValue(m_text.c_str());
        value = text;
        return 1;
    }

  private:
    std::u16string m_name;
    std::u16string m_text;
};

// Four edges; element e carries sign id 10 + e unless a test says otherwise.
class SignpostTokens : public ::testing::Test
{
  protected:
    // The route is built over world, so world has to be declared, and thereby constructed, before
    // route.
    SignpostTokens() : route(world, 4)
    {
        roadGroup = world.network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
        sign = world.network->AddAttribute(u"SIGN_ID", kAttributeValueInteger);
        for (std::uint32_t e = 0; e < 4; ++e)
        {
            // Road group 1 is the plain value here; the roundabout test writes 4 to one element to
            // make it count as part of a roundabout.
            world.network->SetInt(e, roadGroup, 1);
            // Gives the elements ids 10 to 13, so an item on element 1 looks for record 11 and one
            // on element 3 for record 13.
            world.network->SetInt(e, sign, static_cast<std::int32_t>(10 + e));
        }
        world.language->SetString(u"dest", u"{toward } #String(0) ({, } #String(1))")
            .SetString(u"two", u"#String(0) {, } #String(1)")
            .SetString(u"branch", u"{take } #String(0) ({ or } #String(1))");
        // The parameter is in lower case although the attribute is SIGN_ID: each Destination text
        // that comes out also shows that the network's attribute is found whatever the case.
        world.style->AddToken(u"Destination", eTTSystem, 0)
            .SetParam(101, u"sign_id")
            .SetResource(0, u"dest");
        world.style->AddToken(u"Branch", eTTSystem, 0)
            .SetParam(101, u"SIGN_ID")
            .SetResource(0, u"branch");
        world.style->AddToken(u"SignpostExit", eTTSystem, 0).SetParam(101, u"SIGN_ID");
    }

    // The signposts table with these fields, as the "SIGNPOSTS" source.
    FakeSignTable& Signs(std::vector<std::u16string> fields)
    {
        // A new table replaces the one before, and the returned reference is only borrowed from
        // it. Don't use a reference from an earlier call after calling this again.
        table = MakeMyUnk<FakeSignTable>(std::move(fields));
        CMyUnkPtr<FakeDataSources> sources = MakeMyUnk<FakeDataSources>();
        sources->Add(CreateCustomDataSource(u"SIGNPOSTS", table));
        world.dataSources = sources;
        return *table;
    }

    std::optional<std::string> Text(const char16_t* expression)
    {
        // The factory is made at the first text and then kept, so several texts share what it
        // holds. A test that swaps the table afterwards has to release the factory first, or the
        // next text still runs on the old one.
        if (!factory)
            factory = world.Factory();
        return Compile(*factory, expression, &route.record);
    }

    // The failure of building name's token in this world.
    std::string BuildFailure(LngTokenCreator creator, const char16_t* name)
    {
        // Uses the same kept factory as Text, so the order of world changes and releases matters
        // here too.
        if (!factory)
            factory = world.Factory();
        CLngTokenCreateData data;
        data.context = &factory->GetContext();
        data.tokenFactory = factory.Get();
        data.cache = MakeMyUnk<CLngTokenResultCache>();
        data.definition = world.style->FindTokenPair(name);
        CMyUnkPtr<CLngTokenI> token;
        // The built token is dropped and only the message comes back; an empty string means the
        // creator threw nothing.
        return FailureOf([&] { creator(data, token); });
    }

    // Members are destroyed in reverse order: the factory goes first, while the table, the route
    // and the world it was made from still exist. Keep factory last and world first.
    ValueTokensWorld world;
    RouteWorld route;
    std::uint32_t roadGroup = 0;
    std::uint32_t sign = 0;
    CMyUnkPtr<FakeSignTable> table;
    CMyUnkPtr<CLngTokenFactoryIm> factory;
};

TEST_F(SignpostTokens, DestinationsAreNumberedByTheTowardFieldsFound)
{
    struct Case
    {
        std::vector<std::u16string> fields;
        const char16_t* text;
        const char* expected;
    };
    // Numbering starts at the first field present, 0 or 1, and stops at a gap: with Toward0 and
    // Toward2 only Oakland comes out, since Toward1 is absent. The third case shows that field
    // names match in any case, the last that without such a field even the literal x is
    // suppressed.
    const Case cases[] = {
        {{u"Toward1", u"Toward2"}, u"#Destination", "toward Oakland, Berkeley"},
        {{u"Toward0", u"Toward2"}, u"#Destination", "toward Oakland"},
        {{u"TOWARD0", u"toward1"}, u"#Destination", "toward Oakland, Berkeley"},
        {{u"ExitName"}, u"{x} #Destination", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.fields.front()));
        // Has to come before the next Text call; otherwise the factory of the previous case, with
        // its table, would answer for this one.
        factory.Release();
        FakeSignTable& signs = Signs(c.fields);
        FakeSignRecord& record = signs.AddRecord(11);
        // The blanks around Oakland and the tab after Berkeley are there to be trimmed; the
        // expected texts have neither.
        record.Text(c.fields[0], u" Oakland ");
        if (c.fields.size() > 1)
            record.Text(c.fields[1], u"Berkeley\t");
        route.AddItem(SPathPosition(1, 0.0));
        EXPECT_EQ(Text(c.text), c.expected);
    }
    // Strings 0 and 1 of Toward1 and Toward2, read by a text that joins them.
    factory.Release();
    Signs({u"Toward1", u"Toward2"})
        .AddRecord(12)
        .Text(u"Toward1", u"Oakland")
        .Text(u"Toward2", u"Berkeley");
    // Defines Destination anew with a text that has no "toward" and no optional group, so both
    // strings are read directly. It takes effect because the factory was released above and is
    // built again in Text.
    world.style->AddToken(u"Destination", eTTSystem, 0)
        .SetParam(101, u"SIGN_ID")
        .SetResource(0, u"two");
    route.AddItem(SPathPosition(2, 0.0));
    EXPECT_EQ(Text(u"#Destination"), "Oakland, Berkeley");
}

TEST_F(SignpostTokens, FieldsArePreparedAtTheFirstSignAndAMissingRecordSaysNothing)
{
    FakeSignTable& signs = Signs({u"Toward0"});
    signs.AddRecord(13).Text(u"Toward0", u"Richmond");
    route.AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"{x} #Destination"), "") << "no record of sign 11";
    // Sampled after a text that found no record: the fields were looked up as soon as an item had
    // a sign id, whether or not the table had a record for it.
    const int looked = signs.findFieldCalls;
    EXPECT_GT(looked, 0);
    // The item added last is the one the text speaks about: element 3 carries sign 13, which does
    // have a record. This second expression is compiled separately but on the same factory, so an
    // unchanged count shows that the field list outlives a single expression.
    route.AddItem(SPathPosition(3, 0.0));
    EXPECT_EQ(Text(u"#Destination"), "toward Richmond");
    EXPECT_EQ(signs.findFieldCalls, looked) << "the field list is kept";
}

TEST_F(SignpostTokens, BranchesCarryTheirDirectionAfterOneBlank)
{
    FakeSignTable& signs = Signs({u"Branch0", u"Branch0Dir", u"Branch1", u"Branch1Dir"});
    struct Case
    {
        const char16_t* branch;
        const char16_t* direction;
        const char* expected;
    };
    // A direction is trimmed before it is joined: " East " adds one blank and East, two blanks add
    // nothing, not even the separator. U+001C is not trimmed as a blank and so stays in the text.
    const Case cases[] = {
        {u"I-80", u" East ", "take I-80 East or US-101 North"},
        {u"I-80", u"  ", "take I-80 or US-101 North"},
        {u"I-80", u"\u001C", "take I-80 \u001C or US-101 North"},
        // No string 0: the text that needs it says nothing.
        {u" ", u"East", ""},
    };
    std::uint32_t id = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        signs.AddRecord(id)
            .Text(u"Branch0", c.branch)
            .Text(u"Branch0Dir", c.direction)
            .Text(u"Branch1", u"US-101")
            .Text(u"Branch1Dir", u"North");
        // Each case gets its own id from 100 up, away from the fixture's 10 to 13, and the records
        // of earlier cases stay in the table unused. The increment comes after the use, so element
        // 0 points at the record just added.
        world.network->SetInt(0, sign, static_cast<std::int32_t>(id++));
        route.AddItem(SPathPosition(0, 0.0));
        EXPECT_EQ(Text(u"#Branch"), c.expected);
    }
}

TEST_F(SignpostTokens, TheItemsOwnSignValueComesFirst)
{
    Signs({u"Toward0"}).AddRecord(7).Text(u"Toward0", u"Alameda");
    // Element 1 has sign 11 in the network, but the table only holds record 7, so Alameda can come
    // from nowhere but the item's own value.
    CRouteItemImpl& item = route.AddItem(SPathPosition(1, 0.5));
    EXPECT_EQ(Text(u"{x} #Destination"), "") << "inside an element without a value";
    // The value is the text "7", not a number, so this also covers the conversion to a record id.
    // The name is in lower case to equal Destination's parameter exactly, as CTextSignValue
    // demands.
    item.SetValues(MakeMyUnk<CTextSignValue>(u"sign_id", u"7"));
    EXPECT_EQ(Text(u"#Destination"), "toward Alameda");
}

TEST_F(SignpostTokens, ARoundaboutsEndRoadGivesItsSignOnlyFromAnElementStart)
{
    Signs({u"Toward0"}).AddRecord(13).Text(u"Toward0", u"Emeryville");
    // Takes sign 11 away from element 1, so that the item has no sign of its own and the end road
    // has to supply one.
    world.network->SetInt(1, sign, -1);
    // The road checked is the one before the end road: the end is element 3, so element 2 must
    // have group 4. The sign is then read from element 3, which gives 13 and Emeryville.
    world.network->SetInt(2, roadGroup, 4);
    CMyUnkPtr<CMyURLStrExImpl> values = MakeMyUnk<CMyURLStrExImpl>();
    values->SetUInt32(u"ROUNDABOUT_END_ROAD", 3);
    CRouteItemImpl& inside = route.AddItem(SPathPosition(1, 0.5));
    inside.SetValues(values);
    EXPECT_EQ(Text(u"{x} #Destination"), "") << "the item starts inside element 1";
    CRouteItemImpl& start = route.AddItem(SPathPosition(1, 0.0));
    start.SetValues(values);
    EXPECT_EQ(Text(u"#Destination"), "toward Emeryville");
    // The item and the factory stay the same, so the changed result shows that the road group is
    // read at generation and not kept from the build.
    world.network->SetInt(2, roadGroup, 1);
    EXPECT_EQ(Text(u"{x} #Destination"), "") << "the road before the end is no roundabout";
}

TEST_F(SignpostTokens, AnExitNeedsTheExitNameField)
{
    Signs({u"Toward0"}).AddRecord(11).Text(u"Toward0", u"Oakland");
    route.AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"{x} #SignpostExit"), "");
    factory.Release();
    // The no-break space U+00A0 is trimmed like an ordinary blank, leaving 12B. The item added
    // above still stands on element 1, so only the table had to change.
    Signs({u"ExitName"}).AddRecord(11).Text(u"ExitName", u" 12B\u00A0");
    EXPECT_EQ(Text(u"{Exit } #SignpostExit"), "Exit 12B");
}

TEST_F(SignpostTokens, BuildingNeedsTheSignAttributeParameterResourceAndRoadGroup)
{
    // Without data sources the tokens build and say nothing.
    EXPECT_EQ(BuildFailure(CreateDestinationToken, u"Destination"), "");
    route.AddItem(SPathPosition(1, 0.0));
    EXPECT_EQ(Text(u"{x} #Destination {y} #SignpostExit"), "");

    Signs({u"Toward0"});
    factory.Release();
    world.style->AddToken(u"NoParam", eTTSystem, 0).SetResource(0, u"dest");
    world.style->AddToken(u"NoResource", eTTSystem, 0).SetParam(101, u"SIGN_ID");
    world.style->AddToken(u"NoSuchAttribute", eTTSystem, 0).SetParam(101, u"NOSUCH");
    // Destination without parameter 101 and Branch without resource 0 fail alike, while
    // SignpostExit builds without a resource because it writes the exit name and needs no text to
    // place it in.
    EXPECT_EQ(BuildFailure(CreateDestinationToken, u"NoParam"), "User erro.");
    EXPECT_EQ(BuildFailure(CreateBranchToken, u"NoResource"), "User erro.");
    EXPECT_EQ(BuildFailure(CreateSignpostExitToken, u"NoResource"), "");
    EXPECT_EQ(BuildFailure(CreateDestinationToken, u"NoSuchAttribute"), "")
        << "an attribute the network lacks leaves the token disabled";
    EXPECT_EQ(BuildFailure(CreateDestinationToken, u"Missing"), "Not implemented");

    // A second world with a source list, if an empty one, and the sign attribute, so that
    // ROADGROUP is the piece left out.
    ValueTokensWorld bare;
    CMyUnkPtr<FakeDataSources> sources = MakeMyUnk<FakeDataSources>();
    bare.dataSources = sources;
    bare.network->AddAttribute(u"SIGN_ID", kAttributeValueInteger);
    bare.style->AddToken(u"SignpostExit", eTTSystem, 0).SetParam(101, u"SIGN_ID");
    CMyUnkPtr<CLngTokenFactoryIm> bareFactory = bare.Factory();
    CLngTokenCreateData data;
    data.context = &bareFactory->GetContext();
    data.tokenFactory = bareFactory.Get();
    data.definition = bare.style->FindTokenPair(u"SignpostExit");
    CMyUnkPtr<CLngTokenI> token;
    EXPECT_EQ(FailureOf([&] { CreateSignpostExitToken(data, token); }), "Not implemented")
        << "no ROADGROUP";
    // This definition has no resource 0 either, yet the message is the one for the road group and
    // not the "User erro." that a missing resource gives.
    EXPECT_EQ(FailureOf([&] { CreateDestinationToken(data, token); }), "Not implemented");
}

// Miles in a plane: the distance of two points in units, over unitsPerMile.
class CPlaneDistance : public CDistanceCalculatorI
{
  public:
    explicit CPlaneDistance(double unitsPerMile) : m_unitsPerMile(unitsPerMile) {}
    bool GetDistance(const SPointF64& a, const SPointF64& b, double& miles) override
    {
        // With 1609.33 units to the mile, points 50 units apart are about 0.031 miles from each
        // other and points 90 apart about 0.056. The divisor must not be zero.
        miles = std::hypot(a.x - b.x, a.y - b.y) / m_unitsPerMile;
        return true;
    }

  private:
    double m_unitsPerMile;
};

class EnterPointToken : public ::testing::Test
{
  protected:
    EnterPointToken() : route(world, 2)
    {
        const std::uint32_t shape = world.network->AddAttribute(u"SHAPE", kAttributeValueShape);
        // Two edges in a row along the x axis, (0, 0) to (100, 0) and (100, 0) to (200, 0), so a
        // path position turns into a point by simple arithmetic: element 0 at 0.5 is (50, 0).
        for (std::uint32_t e = 0; e < 2; ++e)
        {
            const SPointF64 points[] = {{100.0 * e, 0.0}, {100.0 * (e + 1), 0.0}};
            CMyUnkPtr<CDirShapeI> line;
            CreateDirShape(points, nullptr, 2, line);
            world.network->SetShape(e, shape, line);
        }
        // Parameter 104 names the table and 103 is the maximal distance in miles, given as text.
        // No source exists until Entrances is called.
        world.style->AddToken(u"EnterPoint", eTTSystem, 0)
            .SetParam(104, u"Entrances")
            .SetParam(103, u"0.05");
    }

    // The entrances table in a network of unitsPerMile units to the mile.
    FakeSignTable& Entrances(double unitsPerMile)
    {
        world.network->SetTables(MakeMyUnk<CPlaneDistance>(unitsPerMile));
        entrances =
            MakeMyUnk<FakeSignTable>(std::vector<std::u16string>{u"Shape", u"Label"}, unitsPerMile);
        CMyUnkPtr<FakeDataSources> sources = MakeMyUnk<FakeDataSources>();
        // The indices 0 and 1 follow the field order given above, shape first and label second;
        // reordering the fields means changing them as well.
        sources->Add(MakeMyUnk<FakeDataSource>(u"Entrances", entrances, 0u, 1u));
        world.dataSources = sources;
        return *entrances;
    }

    std::optional<std::string> Text(const char16_t* expression)
    {
        // Unlike the signpost fixture this makes a factory for each text, so nothing kept from an
        // earlier call can hide records added in between.
        CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory();
        return Compile(*factory, expression, &route.record);
    }

    ValueTokensWorld world;
    RouteWorld route;
    CMyUnkPtr<FakeSignTable> entrances;
};

TEST_F(EnterPointToken, TheNearestFeatureStrictlyWithinTheMaximalDistanceWins)
{
    FakeSignTable& table = Entrances(1.0);
    route.AddItem(SPathPosition(1, 0.0)); // at (100, 0)
    // One unit is one mile here, so the distance is exactly 0.05, equal to the limit and therefore
    // out.
    table.AddRecord(1).At(100.0, 0.05).Text(u"Label", u"Exactly at the limit");
    EXPECT_EQ(Text(u"{enter at } #EnterPoint"), "");
    // North and South are both 0.03 away and East 0.04, so the tie is between the two nearest and
    // the earlier record wins.
    table.AddRecord(2).At(100.0, 0.03).Text(u"Label", u"North door");
    table.AddRecord(3).At(100.0, -0.03).Text(u"Label", u"South door");
    table.AddRecord(4).At(100.04, 0.0).Text(u"Label", u"East door");
    EXPECT_EQ(Text(u"{enter at } #EnterPoint"), "enter at North door")
        << "of two at the same distance the first in browser order";
    // At 0.01 this beats the doors at 0.03; its label is a number and is written as text.
    table.AddRecord(5).At(99.99, 0.0).Number(u"Label", 12);
    EXPECT_EQ(Text(u"{door } #EnterPoint"), "door 12");
    // Distance 0 wins although no label was set; the search does not fall back to the next feature
    // that has one.
    table.AddRecord(6).At(100.0, 0.0);
    EXPECT_EQ(Text(u"{door } #EnterPoint"), "") << "the nearest has an empty label";
}

TEST_F(EnterPointToken, AMetreNetworkSearchesMaximalDistanceMilesAroundThePoint)
{
    FakeSignTable& table = Entrances(1609.33);
    route.AddItem(SPathPosition(0, 0.5)); // at (50, 0)
    // The limit of 0.05 miles is about 80.5 units here: 50 is inside and 90 outside. Taking the
    // limit as 0.05 units would find neither.
    table.AddRecord(1).At(50.0, 50.0).Text(u"Label", u"Main entrance");
    table.AddRecord(2).At(50.0, 90.0).Text(u"Label", u"Too far");
    EXPECT_EQ(Text(u"#EnterPoint"), "Main entrance");
}

TEST_F(EnterPointToken, BuildingNeedsTheDistanceMeasureAndTheMaximalDistance)
{
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory();
    CLngTokenCreateData data;
    data.context = &factory->GetContext();
    data.cache = MakeMyUnk<CLngTokenResultCache>();
    data.definition = world.style->FindTokenPair(u"EnterPoint");
    CMyUnkPtr<CLngTokenI> token;
    EXPECT_EQ(FailureOf([&] { CreateEnterPointToken(data, token); }), "Not implemented");

    Entrances(1.0);
    factory = world.Factory();
    // The context pointer belongs to the factory just replaced, so it has to be taken again after
    // each new factory, before the next build.
    data.context = &factory->GetContext();
    CreateEnterPointToken(data, token);
    EXPECT_TRUE(static_cast<CEnterPointToken&>(*token).HasTable());
    EXPECT_DOUBLE_EQ(static_cast<CEnterPointToken&>(*token).GetMaxDistance(), 0.05);

    world.style->AddToken(u"NoMax", eTTSystem, 0).SetParam(104, u"entrances");
    data.definition = world.style->FindTokenPair(u"NoMax");
    EXPECT_EQ(FailureOf([&] { CreateEnterPointToken(data, token); }), "User erro.");
    // A source that is not there, or gives no field indices, leaves the token without a table.
    world.style->AddToken(u"Elsewhere", eTTSystem, 0).SetParam(104, u"Nowhere");
    // This definition has no parameter 103 either and still builds: the maximal distance is
    // demanded only when the table was found.
    data.definition = world.style->FindTokenPair(u"Elsewhere");
    CreateEnterPointToken(data, token);
    EXPECT_FALSE(static_cast<CEnterPointToken&>(*token).HasTable());
    CMyUnkPtr<FakeDataSources> plain = MakeMyUnk<FakeDataSources>();
    // The same table as before, but from a source without field indices, so the missing indices
    // alone decide that the token has no table.
    plain->Add(CreateCustomDataSource(u"Entrances", entrances));
    world.dataSources = plain;
    factory = world.Factory();
    data.context = &factory->GetContext();
    data.definition = world.style->FindTokenPair(u"EnterPoint");
    CreateEnterPointToken(data, token);
    EXPECT_FALSE(static_cast<CEnterPointToken&>(*token).HasTable());
    route.AddItem(SPathPosition(0, 0.0));
    EXPECT_EQ(factory_test::GenerateFor(token, &route.record)->GetCount(), 0u);
}

TEST_F(EnterPointToken, AnItemTheViewCannotGiveIsAGenericFailureNotOutOfMemory)
{
    Entrances(1.0);
    route.AddItem(SPathPosition(0, 0.0));
    // The route has one item, so index 3 points past its end and the item cannot be fetched.
    route.current->SetCurrentIndex(3);
    CMyUnkPtr<CLngTokenFactoryIm> factory = world.Factory();
    CMyUnkPtr<CLngStringGeneratorI> generator;
    // Building has to succeed first, so that the failure below comes from Generate; the assertion
    // also stops the test before an unset generator is used.
    ASSERT_TRUE(factory->CreateExpressionStringGenerator(u"#EnterPoint", generator));
    CMyUnkPtr<CLngStringI> string;
    EXPECT_EQ(FailureOf([&] { generator->Generate(&route.record, string); }), "Generic exception");
}

TEST(TableLabelFormatter, WritesTheFieldAsTextAndFailsOnWhatItCannotRead)
{
    CMyUnkPtr<FakeSignTable> table =
        MakeMyUnk<FakeSignTable>(std::vector<std::u16string>{u"Name", u"Floor"});
    table->AddRecord(1).Text(u"Name", u"Lobby").Number(u"Floor", -2);
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();
    // Makes a new formatter for each call and joins the pieces it returns. An empty text still
    // needs a result object, because the count is read from it without a check.
    auto text = [&](std::uint32_t field, std::uint32_t id)
    {
        CMyUnkPtr<CLngTokenResultI> result;
        MakeMyUnk<CTableLabelFormatter>(CMyUnkPtr<CTableI>(table), field, cache)
            ->Convert(id, result);
        std::u16string joined;
        for (std::uint32_t i = 0; i < result->GetCount(); ++i)
        {
            CMyUnkPtr<CLngTokenTextI> piece;
            result->GetItem(i, piece);
            joined += piece->GetText();
        }
        return rovadel::crt::Utf16ToUtf8(joined);
    };
    EXPECT_EQ(text(0, 1), "Lobby");
    EXPECT_EQ(text(1, 1), "-2");
    // Floor is not set in this record, which gives the Void value read below, beside the empty but
    // present Name.
    table->AddRecord(2).Text(u"Name", u"");
    EXPECT_EQ(text(0, 2), "");
    EXPECT_EQ(text(1, 2), "") << "a Void value is the empty text";
    // No record has id 3, and field 5 lies beyond the two fields; the two failures carry different
    // messages.
    EXPECT_EQ(FailureOf([&] { text(0, 3); }), "Generic exception");
    EXPECT_EQ(FailureOf([&] { text(5, 1); }), "User erro.");
}

} // namespace
