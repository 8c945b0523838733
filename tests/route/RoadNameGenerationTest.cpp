// Road-name attributes along a route on ASCII maps: which name each family gets, and how names
// are kept stable from element to element.

#include "NamesNetwork.h"
#include "core/CMyUnkWrap.h"
#include "names/CConcreetNameAttrEvaluator.h"
#include "names/CDataNameGen.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkAttributeIm.h"
#include "network/CRoutingPluginI.h"
#include "support/config/ListedNamesSetup.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using names_test::NamesNetwork;
using rovadel::test::ListedNamesSetup;
using rovadel::test::ListedSources;
using rovadel::test::ListedTables;
using rovadel::test::NameParts;
using rovadel::test::Tags;

// Source ids of the element table that Open fills. The tests put them first in each {source,
// object id} pair given to Route.
constexpr std::uint32_t kStreets = 1;
constexpr std::uint32_t kJunctions = 2; // a source without directions settings
constexpr std::uint32_t kTurns = 9;

// Ways on a line of junctions a, b, c, ...; way k is object id k + 1 of "Streets". The route's
// elements stand for the ways the test lists.
class RoadNameGeneration : public testing::Test
{
  protected:
    // Sets up the network, the name generator and one evaluator per attribute. It appends to
    // m_evaluators, so a test that calls it again must clear that list first.
    void Open(const std::vector<Tags>& ways, std::vector<std::u16string> families)
    {
        std::string map;
        // Runs one step past the last way because n ways need n + 1 junctions: two ways give
        // "a--b--c".
        for (std::size_t k = 0; k <= ways.size(); ++k)
            map += std::string(k == 0 ? "" : "--") + static_cast<char>('a' + k);
        m_net.builder.Map(map, 10.0).NameSets(2).Shields(2);
        m_net.builder.ShieldDescription(u"I", u"Interstate");
        // Way k joins the junctions k and k + 1, so way 0 is "ab" and way 1 is "bc". Junctions are
        // single letters, which bounds the number of ways a test can list.
        for (std::size_t k = 0; k < ways.size(); ++k)
            m_net.builder.Way(std::string{static_cast<char>('a' + k), static_cast<char>('b' + k)},
                              ways[k]);
        // A failed assertion here leaves Open but not the calling test. The evaluator list then
        // stays short, and Value throws through at() instead of reading past its end.
        ASSERT_TRUE(m_net.Open());
        m_tables = MakeMyUnk<ListedTables>();
        // Streets is the one source with a table to read names from. The junction and turn sources
        // are listed with a null table, so elements of these sources can be shown to get empty
        // texts.
        m_tables->entries = {{kStreets, kSourceElementEdge, m_net.SourceTable(u"Streets", 1)},
                             {kJunctions, kSourceElementJunction, nullptr},
                             {kTurns, kSourceElementTurn, nullptr}};
        // Still empty when it is handed to m_data->Init. Route fills this same object later, so
        // the pointer must not be replaced after Init.
        m_sources = MakeMyUnk<ListedSources>();
        m_names = MakeMyUnk<ListedNamesSetup>(families);
        m_data = MakeMyUnk<CDataNameGen>();
        m_data->Init(*m_names, *m_net.Setup(), m_tables, m_sources);
        // Evaluators are created in attribute order, so m_evaluators[j] answers attribute j. Value
        // and Family depend on that.
        for (std::uint32_t j = 0; j < m_data->GetAttributeCount(); ++j)
            m_evaluators.push_back(MakeMyUnk<CConcreetNameAttrEvaluator>(m_data, j));
    }

    // Binds a route whose element i stands for sources[i] ({0, 0}: no source).
    void Route(std::vector<std::pair<std::uint32_t, std::uint32_t>> sources)
    {
        // The list must be stored before the path is built: the argument is moved from here, and
        // the path takes its element count from the stored list.
        m_sources->sources = std::move(sources);
        const CMyUnkPtr<CPathI> path =
            rovadel::test::PathOfRecords(std::vector<SNetworkElement>(m_sources->sources.size()));
        // Each evaluator is bound to the new path, since a test may read an attribute of any
        // family afterwards.
        for (const CMyUnkPtr<CAttributeEvalI>& e : m_evaluators)
            e->SetPath(path);
    }
    // A route over the ways listed by index.
    void RouteOverWays(const std::vector<std::uint32_t>& ways)
    {
        // Turns way indexes into source pairs with object ids one higher: {0, 1, 2} becomes {1,
        // 1}, {1, 2}, {1, 3}. An index may repeat, which gives several elements on one way.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sources;
        for (std::uint32_t k : ways)
            sources.emplace_back(kStreets, k + 1);
        Route(sources);
    }

    // The attribute index j is checked by at(), but the element index i goes to the evaluator as
    // it is. Some tests pass an element beyond the bound path on purpose.
    std::u16string Value(std::uint32_t i, std::uint32_t j)
    {
        return m_evaluators.at(j)->GetString(i);
    }
    // The four values of family s at element i.
    std::vector<std::u16string> Family(std::uint32_t i, std::uint32_t s)
    {
        // A family takes four consecutive attributes: full name, base name, type and direction.
        // Family 1 is therefore attributes 4 to 7, and its full name alone is Value(i, 4).
        return {Value(i, 4 * s), Value(i, 4 * s + 1), Value(i, 4 * s + 2), Value(i, 4 * s + 3)};
    }

    NamesNetwork m_net;
    CMyUnkPtr<ListedTables> m_tables;
    // Shared with m_data. Changing the list changes what an element index stands for without
    // binding a new path, which the test of an element met after the route makes use of.
    CMyUnkPtr<ListedSources> m_sources;
    CMyUnkPtr<ListedNamesSetup> m_names;
    CMyUnkPtr<CDataNameGen> m_data;
    std::vector<CMyUnkPtr<CAttributeEvalI>> m_evaluators;
};

// Three families make twelve attributes: 0 to 3 for NAME, 4 to 7 for ALT_NAME and 8 to 11 for
// ALT_NAME2.
const std::vector<std::u16string> kThreeFamilies = {u"NAME", u"ALT_NAME", u"ALT_NAME2"};

// Shorthand for a name without directions. The prefix type comes first, so a plain street such as
// "Main Street" passes an empty text there and its type as the suffix.
NameParts Street(std::u16string type, std::u16string street, std::u16string suffix = u"")
{
    return NameParts()
        .PrefixType(std::move(type))
        .Street(std::move(street))
        .SuffixType(std::move(suffix));
}

TEST_F(RoadNameGeneration, ShieldNameAndName1GoToTheThreeFamiliesInThatOrder)
{
    Open({Tags()
              .Shield(u"I", u"80")
              .Names({NameParts()
                          .Street(u"Main")
                          .SuffixType(u"Street")
                          .SuffixDirection(u"W")
                          .HighwayDirection(u"West"),
                      NameParts().Street(u"Oak").SuffixType(u"Avenue")})},
         kThreeFamilies);
    RouteOverWays({0});
    // The shield code "I" is answered by its description, "Interstate", which also serves as the
    // type. A shield has no direction part, so the full and the base name are equal and the last
    // value is empty.
    EXPECT_EQ(Family(0, 0), (std::vector<std::u16string>{u"Interstate 80", u"Interstate 80",
                                                         u"Interstate", u""}));
    // The type is the prefix type, else the suffix type; the direction the highway direction.
    EXPECT_EQ(Family(0, 1), (std::vector<std::u16string>{u"Main Street W West", u"Main Street",
                                                         u"Street", u"West"}));
    EXPECT_EQ(Family(0, 2),
              (std::vector<std::u16string>{u"Oak Avenue", u"Oak Avenue", u"Avenue", u""}));
}

TEST_F(RoadNameGeneration, NameThatRepeatsTheShieldLetsName1MoveUp)
{
    // The Name field spells the shield in every street part, with another prefix direction.
    Open({Tags()
              .Shield(u"I", u"80")
              .Names({NameParts().PrefixDirection(u"N").PrefixType(u"interstate").Street(u"80"),
                      NameParts().Street(u"Oak").SuffixType(u"Avenue")})},
         kThreeFamilies);
    // The name field says "interstate" in lower case and adds the direction "N", yet it counts as
    // the shield's name. Neither letter case nor a prefix direction makes it a name of its own, so
    // Oak Avenue takes family 1 and family 2 stays empty.
    RouteOverWays({0});
    EXPECT_EQ(Value(0, 0), u"Interstate 80");
    EXPECT_EQ(Value(0, 4), u"Oak Avenue");
    EXPECT_EQ(Value(0, 8), u"");
}

TEST_F(RoadNameGeneration, ContinuityAlongTheRoute)
{
    // One route per case, with way i as element i. Both name lists need an entry for each way,
    // because the check loop indexes them together.
    struct Case
    {
        const char* label;
        std::vector<Tags> ways;
        std::vector<std::u16string> names; // NAME of each way's element
        std::vector<std::u16string> alternates;
    };
    // In the last case Main Street is still among the names of element 1, but element 2 no longer
    // has it. NAME therefore changes to Oak Avenue at element 1 already, and Main Street becomes
    // that element's alternate.
    const std::vector<Case> cases = {
        {"the same two names in swapped fields keep NAME",
         {Tags().Names({Street(u"", u"Main", u"Street"), Street(u"", u"Oak", u"Avenue")}),
          Tags().Names({Street(u"", u"Oak", u"Avenue"), Street(u"", u"Main", u"Street")})},
         {u"Main Street", u"Main Street"},
         {u"Oak Avenue", u"Oak Avenue"}},
        {"a difference in a minor part takes the previous element's name",
         {Tags().Names({Street(u"", u"Main", u"Street")}),
          Tags().Names({NameParts().PrefixDirection(u"N").Street(u"Main").SuffixType(u"Street")}),
          Tags().Names({Street(u"", u"Main", u"Street").SuffixDirection(u"East")})},
         {u"Main Street", u"Main Street", u"Main Street"},
         {u"", u"", u""}},
        {"a variant of the street is another NAME",
         {Tags().Names({Street(u"", u"Main", u"Street")}),
          Tags().Names({Street(u"", u"Main", u"Avenue")})},
         {u"Main Street", u"Main Avenue"},
         {u"", u""}},
        {"an element whose alternate continues the street before it, ending there, keeps it",
         {Tags().Names({Street(u"", u"Main", u"Street")}),
          Tags().Names({Street(u"", u"Oak", u"Avenue"), Street(u"", u"Main", u"Street")}),
          Tags().Names({Street(u"", u"Oak", u"Avenue")})},
         {u"Main Street", u"Oak Avenue", u"Oak Avenue"},
         {u"", u"Main Street", u""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without this, Open would append the new evaluators behind the old ones, and Value(i, 0)
        // would go on answering from the first case's network.
        m_evaluators.clear();
        // A fresh network gives each case a builder without the ways of the case before it.
        m_net = NamesNetwork();
        Open(c.ways, {u"NAME", u"ALT_NAME"});
        std::vector<std::uint32_t> ways;
        for (std::uint32_t k = 0; k < c.ways.size(); ++k)
            ways.push_back(k);
        RouteOverWays(ways);
        for (std::uint32_t i = 0; i < c.names.size(); ++i)
        {
            // Attribute 0 is the full name of NAME and attribute 4 that of ALT_NAME.
            EXPECT_EQ(Value(i, 0), c.names[i]) << "element " << i;
            EXPECT_EQ(Value(i, 4), c.alternates[i]) << "element " << i;
        }
    }
}

TEST_F(RoadNameGeneration, VariantInSlotOneIsDroppedAndSlotTwoMovesUp)
{
    // The Name field differs from the shield only in its suffix type.
    Open({Tags()
              .Shield(u"I", u"80")
              .Names({Street(u"Interstate", u"80", u"Spur"), Street(u"", u"Oak", u"Avenue")})},
         kThreeFamilies);
    RouteOverWays({0});
    // Shield and Name field share the prefix type and the street; "Spur" alone sets them apart.
    // Such a variant would tell the driver nothing new, so it gives up its family to Oak Avenue.
    EXPECT_EQ(Value(0, 0), u"Interstate 80");
    EXPECT_EQ(Family(0, 1),
              (std::vector<std::u16string>{u"Oak Avenue", u"Oak Avenue", u"Avenue", u""}));
    EXPECT_EQ(Family(0, 2), (std::vector<std::u16string>{u"", u"", u"", u""}));
}

TEST_F(RoadNameGeneration, ElementsOfATurnSourceOrWithoutSetupOrSourceAnswerEmptyTexts)
{
    Open({Tags().Names({Street(u"", u"Main", u"Street")})}, kThreeFamilies);
    // One good element, then four that have no name for different reasons: a turn source, a source
    // with a null table, no source, and object id 99 in a table with a single way.
    Route({{kStreets, 1}, {kTurns, 1}, {kJunctions, 1}, {0, 0}, {kStreets, 99}});
    EXPECT_EQ(Value(0, 0), u"Main Street");
    // Starts at 1 to skip the named element, and covers all twelve attributes of the three
    // families.
    for (std::uint32_t i = 1; i < 5; ++i)
        for (std::uint32_t j = 0; j < 12; ++j)
            EXPECT_EQ(Value(i, j), u"") << "element " << i << " attribute " << j;
}

TEST_F(RoadNameGeneration, SetStringBeforeAnyValueOfTheRouteThrowsNotImplemented)
{
    Open({Tags().Names({Street(u"", u"Main", u"Street")})}, kThreeFamilies);
    RouteOverWays({0});
    // Written as try and catch because the message is checked as well as the exception type.
    try
    {
        m_evaluators[0]->SetString(0, u"Oak Avenue");
        FAIL() << "a value was put in before the route was evaluated";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Not implemented");
    }
    // Reading a value evaluates the route. From then on there is a stored value that SetString can
    // replace, so the same call that threw above succeeds on the next line.
    EXPECT_EQ(Value(0, 0), u"Main Street");
    m_evaluators[0]->SetString(0, u"Oak Avenue");
    EXPECT_EQ(Value(0, 0), u"Oak Avenue");
    // Other requests are not answered.
    EXPECT_THROW(m_evaluators[0]->GetDouble(0), std::runtime_error);
    // The next path starts afresh.
    RouteOverWays({0});
    // The way is the same as before, so the return of Main Street shows that the text put in with
    // SetString went away with the old path.
    EXPECT_EQ(Value(0, 0), u"Main Street");
}

TEST_F(RoadNameGeneration, OneFamilyIsEnoughInsteadOfFailingTheAttributeBuild)
{
    Open({Tags().Names({Street(u"", u"Main", u"Street")})}, {u"NAME"});
    ASSERT_EQ(m_evaluators.size(), 4u);
    // The same way twice, so that element 1 also passes through the comparison with an element
    // before it.
    RouteOverWays({0, 0});
    EXPECT_EQ(Family(1, 0),
              (std::vector<std::u16string>{u"Main Street", u"Main Street", u"Street", u""}));
}

TEST_F(RoadNameGeneration, ElementMetAfterTheRouteIsEvaluatedAlone)
{
    Open({Tags().Names({Street(u"", u"Main", u"Street")}),
          Tags().Names({Street(u"", u"Oak", u"Avenue"), Street(u"", u"Oak", u"Street")})},
         {u"NAME", u"ALT_NAME"});
    // This first binding has three elements and is replaced below by one of two. The third source
    // is then added back after the binding, which leaves index 2 with a source but outside the
    // path.
    Route({{kStreets, 1}, {kStreets, 2}, {kStreets, 2}});
    m_sources->sources.resize(2); // only the first two belong to the bound path
    const CMyUnkPtr<CPathI> path = rovadel::test::PathOfRecords(std::vector<SNetworkElement>(2));
    for (const CMyUnkPtr<CAttributeEvalI>& e : m_evaluators)
        e->SetPath(path);
    m_sources->sources.emplace_back(kStreets, 2);
    EXPECT_EQ(Value(0, 0), u"Main Street");
    // Element 2 is no path element: its own names, the variant alternate dropped.
    EXPECT_EQ(Value(2, 0), u"Oak Avenue");
    // "Oak Street" differs from "Oak Avenue" in its suffix type alone, so it is dropped here just
    // as it is within a route.
    EXPECT_EQ(Value(2, 4), u"");
    // Index 40 lies beyond both the path and the source list; it yields an empty text, not an
    // exception.
    EXPECT_EQ(Value(40, 0), u"");
}
// Lengths listed by the test.
class ListedLength : public CAttributeEvalBase
{
  public:
    // Needs one value per route element, as at() throws for an index past the end.
    std::vector<double> values;
    double GetDouble(std::uint32_t i) override { return values.at(i); }
};

TEST_F(RoadNameGeneration, FixUnnamedFillsAShortUnnamedPieceWithEveryRoadNameAttribute)
{
    // The middle way has no name at all, while its two neighbours carry the same one, including
    // the direction "W" that shows up in the full name but not in the base name.
    Open({Tags().Names({Street(u"", u"Main", u"Street").SuffixDirection(u"W")}), Tags(),
          Tags().Names({Street(u"", u"Main", u"Street").SuffixDirection(u"W")})},
         {u"NAME", u"ALT_NAME"});
    RouteOverWays({0, 1, 2});
    CMyUnkPtr<CNetworkAttributeColl> attributes = MakeMyUnk<CNetworkAttributeColl>();
    CMyUnkPtr<ListedLength> length = MakeMyUnk<ListedLength>();
    // The unnamed piece measures 0.05, below the 0.5 given to the plugin, and its neighbours 1.0,
    // above it.
    length->values = {1.0, 0.05, 1.0};
    attributes->Add(
        MakeMyUnk<CNetworkAttributeIm>(u"LENGTH", kAttributeUsageOther, kAttributeValueDouble),
        length);
    // Registers the fixture's own evaluators under their attribute names. What the plugin writes
    // through the collection is then what Family reads back.
    for (std::uint32_t j = 0; j < m_evaluators.size(); ++j)
        attributes->Add(MakeMyUnk<CNetworkAttributeIm>(m_data->GetAttributeName(j).GetText(),
                                                       kAttributeUsageOther, kAttributeValueText),
                        m_evaluators[j]);
    CMyUnkPtr<CRoutingPluginI> plugin;
    ASSERT_TRUE(CreateRoutingPlugin(u"FixUnnamed", 0.5, *attributes, *m_names, plugin));
    CMyUnkPtr<CPluginCollection> plugins = MakeMyUnk<CPluginCollection>();
    plugins->Add(plugin);
    // Start receives the element count, and the elements follow in route order. The names are
    // checked after the last one, when the plugin has seen the road on both sides of the gap.
    plugins->Start(3);
    for (std::uint32_t i = 0; i < 3; ++i)
        plugins->ProcessElement(i);
    const std::vector<std::u16string> main = {u"Main Street W", u"Main Street", u"Street", u""};
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Family(i, 0), main) << "element " << i;
    // The neighbours have no alternate name, so the filled piece has none either.
    EXPECT_EQ(Family(1, 1), (std::vector<std::u16string>{u"", u"", u"", u""}));
    plugins->Reset();
}
} // namespace
