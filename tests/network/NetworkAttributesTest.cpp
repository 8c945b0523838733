/*
 * Builds small networks from ASCII maps, writes each to an in-memory GeoPackage, opens it again
 * and checks what the attribute evaluators answer for routes over it. The shared helper keeps the
 * order the tests rely on: draw the map and its ways, take the description and adjust it, open,
 * add restrictions, build the collections, bind a route, then ask an evaluator by name. The route
 * binding reaches the evaluators through one element index, which the element storage also holds.
 * The valency tests leave out the collections and query a calculator made directly over that
 * storage, counting its adjacency searches to see what it remembers between calls.
 */
#include "core/CMyUnkWrap.h"
#include "host/ComObject.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkStore.h"
#include "network/BuildNetworkAttributes.h"
#include "network/CNetworkIDConvertor.h"
#include "network/CRVValencyAttrEvaluator.h"
#include "network/NetworkEvaluators.h"
#include "platform/qm/BString.h"
#include "route/CConcreetValencyAttrEvaluator.h"
#include "support/network/ForwardingNetworkDataset.h"
#include "support/network/NetworkBuilder.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace rovadel::host;
using rovadel::test::EdgeRecord;
using rovadel::test::NetworkBuilder;
using rovadel::test::NetworkLookup;
using rovadel::test::PathOfRecords;
using rovadel::test::Tags;

// The message of the std::runtime_error that call throws ("" when it throws none).
template <class F> std::string MessageOf(F&& call)
{
    // An exception of another type is not caught here and reaches the test runner, so it cannot
    // pass for an expected message.
    try
    {
        call();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

// A network dataset in front of another whose attributes fail to give their units.
class UnitsFailingDataset final : public rovadel::test::ForwardingNetworkDataset
{
    // Forwards everything except the units, so a build gets through an attribute's name, id, type
    // and usage and fails just where it asks for units.
    class Attribute final : public ComObject<INetworkAttribute>
    {
      public:
        explicit Attribute(INetworkAttribute* inner) : m_attribute(inner) {}
        HRESULT get_Name(BSTR* name) override { return m_attribute->get_Name(name); }
        HRESULT get_ID(std::int32_t* id) override { return m_attribute->get_ID(id); }
        HRESULT get_DataType(std::int32_t* type) override
        {
            return m_attribute->get_DataType(type);
        }
        HRESULT get_UsageType(std::int32_t* usage) override
        {
            return m_attribute->get_UsageType(usage);
        }
        // Leaves the output untouched, so a caller that ignores the result would go on with
        // whatever its variable held before.
        HRESULT get_Units(std::int32_t*) override { return E_FAIL; }

      private:
        ComPtr<INetworkAttribute> m_attribute;
    };

  public:
    using ForwardingNetworkDatasetOf::ForwardingNetworkDatasetOf;
    // Wraps attributes fetched by index. The wrapper is made anew on each call, so two calls for
    // one index give different objects.
    HRESULT get_Attribute(std::int32_t index, INetworkAttribute** attribute) override
    {
        ComPtr<INetworkAttribute> inner;
        const HRESULT hr = m_inner->get_Attribute(index, inner.Put());
        // Returned before wrapping, because a wrapper around a null attribute would crash on its
        // first forwarded call.
        if (FAILED(hr))
            return hr;
        *attribute = MakeObject<Attribute>(inner.Get()).Detach();
        return S_OK;
    }
};

// An ASCII-map network with the network attributes a test adds, its element index and storage,
// a searcher with the "Oneway" restriction and the solve's restriction list.
class MapNetwork
{
  public:
    // Still needed after the description is taken: the lookup that turns map letters into element
    // ids is made from it in Open.
    NetworkBuilder net;
    NetworkDescription description;
    ComPtr<INetworkDataset> dataset;
    ComPtr<INetworkQuery> query;
    // Optional because it can be made only from an opened dataset; Edge dereferences it, so Open
    // has to come first.
    std::optional<NetworkLookup> lookup;
    CMyUnkPtr<CNetworkIDConvertor> index = MakeMyUnk<CNetworkIDConvertor>();
    CMyUnkPtr<CNetworkElementsStorage> storage = MakeMyUnk<CNetworkElementsStorage>();
    ComPtr<INetworkForwardStar> searcher;
    SRestrictionAttributeList restrictions;
    // Null until Build runs. Route tests for that, since the valency tests never build the
    // collections.
    CMyUnkPtr<CNetworkAttributeColl> provided;
    CMyUnkPtr<CNetworkAttributeColl> directions;

    // Takes the builder's description for the test to adjust.
    NetworkDescription& Describe()
    {
        // Copies the description, so ways or modes set on the builder after this call do not reach
        // the dataset that Open writes.
        description = net.Description();
        return description;
    }
    void Open()
    {
        // The /vsimem/ file system is shared by the whole process, so each opened network gets its
        // own number; with a fixed name the tests would meet each other's files.
        static int serial = 0;
        const std::string path = "/vsimem/rovadel_netattr_" + std::to_string(++serial) + ".gpkg";
        ComPtr<IWorkspace> workspace;
        // A failed ASSERT returns from this helper alone and not from the test that called it, so
        // the members set further down stay empty while the test body continues.
        ASSERT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), description)) << LastNetworkError();
        ASSERT_EQ(S_OK, OpenNetworkDatasetFile(path, dataset.Put())) << LastNetworkError();
        lookup.emplace(dataset.Get(), net);
        ASSERT_TRUE(SUCCEEDED(dataset.As(query)));
        // Hands the storage the very index object that Route binds paths to; with two separate
        // indexes, element numbers of the route would mean nothing to the storage.
        ASSERT_TRUE(storage->Init(query.Get(), index));
        ASSERT_EQ(S_OK, query->CreateForwardStar(searcher.Put()));
        ComPtr<INetworkForwardStarSetup> setup = searcher.As<INetworkForwardStarSetup>();
        ComPtr<INetworkAttribute> oneway;
        qm::BString name;
        name = u"Oneway";
        ASSERT_EQ(S_OK, dataset->get_AttributeByName(name.Get(), oneway.Put()));
        // The restriction is set on the searcher here and entered in the solve's list just below;
        // the two have to name the same prohibited restrictions to describe one solve.
        ASSERT_EQ(S_OK, setup->AddRestriction(oneway.Get()));
        AddRestriction(u"Oneway", false);
    }
    void AddRestriction(const char16_t* name, bool avoid)
    {
        // An entry is either avoided or prohibited, never both. The difference shows in the
        // collection: an avoided restriction gets an entry with values, a prohibited one gets
        // none.
        SRestrictionAttribute entry;
        entry.name = name;
        entry.avoid = avoid ? 1 : 0;
        entry.prohibit = avoid ? 0 : 1;
        restrictions.entries.Add(entry);
        restrictions.loaded = 1;
    }
    void Build(INetworkDataset* other = nullptr)
    {
        // Another dataset replaces only the source of the attributes; the storage and the searcher
        // stay on the one that Open opened. Restrictions have to be added before this call to be
        // seen by the build.
        SNetworkAttributeSources sources;
        sources.dataset = other != nullptr ? other : dataset.Get();
        sources.storage = storage;
        sources.restrictedSearcher = searcher.Get();
        sources.restrictions = &restrictions;
        BuildNetworkAttributes(sources, provided, directions);
    }
    // The record of the edge from a to b in that direction, covering from..to of it.
    SNetworkElement Edge(char a, char b, double from = 0.0, double to = 1.0) const
    {
        std::int32_t direction = 0;
        const std::int32_t eid = lookup->Edge(a, b, &direction);
        // EXPECT rather than ASSERT, because ASSERT works only in functions that return void. An
        // unknown pair of letters is therefore reported, and a record is still returned.
        EXPECT_GT(eid, 0) << a << b;
        return EdgeRecord(static_cast<std::uint32_t>(eid), direction == kEdgeAlong ? 1u : 0u,
                          from, to);
    }
    // Binds a route path of the records to the index and every provided evaluator.
    CMyUnkPtr<CPathI> Route(const std::vector<SNetworkElement>& records)
    {
        // The index takes the path before the evaluators do, so the element numbers they are asked
        // for already belong to the new route.
        CMyUnkPtr<CPathI> path = PathOfRecords(records);
        index->SetRoute(path);
        if (provided)
            for (std::uint32_t k = 0; k < provided->GetCount(); ++k)
            {
                // Cleared first so that nothing kept from an earlier route answers for the same
                // element number in the new one.
                provided->GetEntry(k).evaluator->Clear();
                provided->GetEntry(k).evaluator->SetPath(path);
            }
        return path;
    }
    CAttributeEvalI& Eval(const char16_t* name) const
    {
        std::uint32_t k = 0;
        EXPECT_TRUE(provided->FindByName(name, k)) << std::u16string(name).size();
        return provided->GetEvaluator(k);
    }
};

// Describes an attribute with one constant evaluator. The default unknown units carry no
// conversion factor, so a cost made without units keeps its plain value.
AttributeDescription Constant(std::int32_t id,
                              const char16_t* name,
                              std::int32_t usage,
                              std::int32_t dataType,
                              double value,
                              std::int32_t units = kUnitsUnknown)
{
    AttributeDescription a;
    a.id = id;
    a.name = name;
    a.usage = usage;
    a.dataType = dataType;
    a.units = units;
    a.evaluators = {{0, 0, u"constant", u"", value}};
    return a;
}

// a-b-c east-west, b-d south (one way from b), c-e south.
class NetworkAttributes : public testing::Test
{
  protected:
    // Stops before Open, so that each test can still change the description or add restrictions.
    void SetUp() override
    {
        // Characters are 10 m apart: a and b are four columns apart, which makes 40 m, and b and d
        // two rows apart, which makes 20 m.
        m.net.Map(R"(
            a---b---c
                |   |
                d   e
        )",
                  10.0);
        m.net.Way("abc", Tags().RoadClass(kRoadClassHighway));
        m.net.Way("bd", Tags().OneWay("FT").RoadClass(kRoadClassRamp));
        m.net.Way("ce", Tags().RoadClass(7));
        NetworkDescription& d = m.Describe();
        // Shares its name with a built-in attribute. The value 99 is none of the expected road
        // groups, so it would give itself away if a lookup by name found this one.
        d.attributes.push_back(Constant(20, u"ROADGROUP", kUsageDescriptor, kDataInteger, 99.0));
        d.attributes.push_back(Constant(21, u"Fee", kUsageCost, kDataDouble, 2.5, kUnitsMinutes));
        d.attributes.push_back(Constant(22, u"Avoided", kUsageRestriction, kDataBoolean, 1.0));
        d.attributes.push_back(Constant(23, u"Effort", kUsageCost, kDataDouble, 3.0));
        d.attributes.push_back(Constant(24, u"Toll", kUsageDescriptor, kDataBoolean, 1.0));
    }

    MapNetwork m;
};

TEST_F(NetworkAttributes, CollectionOrderBuiltInNamesFirstThenTheNetworksUsableAttributes)
{
    m.Open();
    m.AddRestriction(u"Avoided", true);
    m.Build();
    ASSERT_TRUE(m.provided);
    ASSERT_TRUE(m.directions);
    EXPECT_EQ(m.directions->GetCount(), 0u);
    struct Entry
    {
        std::u16string name;
        std::uint32_t usage;
        std::uint32_t valueType;
    };
    // The first six are built in, the next four come from the network builder and the last five
    // from SetUp, in the order they were added. Usage is 0 for a cost, 1 for a descriptor and 2
    // for a restriction; value type is 1 for doubles and 2 for both integers and booleans.
    const std::vector<Entry> expected = {
        {u"ONE_WAY", 1, 2},    {u"ROADGROUP", 1, 2},   {u"FROMAZIMUTH", 1, 1},
        {u"TOAZIMUTH", 1, 1},  {u"FROMVALENCY", 1, 2}, {u"TOVALENCY", 1, 2},
        {u"Length", 0, 1},     {u"Minutes", 0, 1},     {u"RoadClass", 1, 2},
        {u"Hierarchy", 1, 2},  {u"ROADGROUP", 1, 2},   {u"Fee", 0, 1},
        {u"Avoided", 2, 2},    {u"Effort", 0, 1},      {u"Toll", 1, 2}};
    ASSERT_EQ(m.provided->GetCount(), expected.size());
    for (std::uint32_t k = 0; k < expected.size(); ++k)
    {
        const CMyUnkPtr<CNetworkAttributeI>& a = m.provided->GetEntry(k).attribute;
        SCOPED_TRACE(k);
        EXPECT_EQ(std::u16string(a->GetName()), expected[k].name);
        EXPECT_EQ(a->GetUsageKind(), expected[k].usage);
        EXPECT_EQ(a->GetValueType(), expected[k].valueType);
    }
    // The prohibited "Oneway" restriction has no entry; the network's "ROADGROUP" is hidden.
    std::uint32_t k = 0;
    EXPECT_FALSE(m.provided->FindByName(u"Oneway", k));
    // The lookup ignores case and the first match wins: ROADGROUP stands at positions 1 and 10,
    // and 1 is the built-in one.
    ASSERT_TRUE(m.provided->FindByName(u"roadgroup", k));
    EXPECT_EQ(k, 1u);
}

TEST_F(NetworkAttributes, ValuesOfTheNetworksAttributes)
{
    m.Open();
    m.AddRestriction(u"Avoided", true);
    m.Build();
    // Element 0 covers 40 percent of its edge and element 1 the whole of its own, so each cost can
    // be checked with and without the share.
    m.Route({m.Edge('a', 'b', 0.0, 0.4), m.Edge('b', 'c')});
    // 2.5 minutes on 40 percent of the edge: 2.5 x 60 x 0.4 seconds.
    EXPECT_DOUBLE_EQ(m.Eval(u"Fee").GetDouble(0), 60.0);
    EXPECT_DOUBLE_EQ(m.Eval(u"Fee").GetDouble(1), 150.0);
    // Units 0 have no factor: the value as it stands, share of the edge applied.
    EXPECT_DOUBLE_EQ(m.Eval(u"Effort").GetDouble(1), 3.0);
    EXPECT_NEAR(m.Eval(u"Effort").GetDouble(0), 1.2, 1e-12);
    // An avoided restriction answers 1 where it restricts, like the solve's own values.
    EXPECT_DOUBLE_EQ(m.Eval(u"Avoided").GetDouble(0), 1.0);
    EXPECT_DOUBLE_EQ(m.Eval(u"Toll").GetDouble(1), 1.0) << "a true boolean is 1, not -1";
    // 10 m cells: a-b is 40 m, in miles of 1609.33 m.
    EXPECT_NEAR(m.Eval(u"Length").GetDouble(1), 40.0 * 0.0006213765977145769, 1e-9);
}

TEST_F(NetworkAttributes, UnitsThatCannotBeReadAreAnErrorNotAZeroFactor)
{
    m.Open();
    // Made after Open because it wraps the opened dataset. If the failed read were taken for a
    // factor of zero, every converted cost would quietly become 0, so the build has to throw.
    ComPtr<UnitsFailingDataset> failing = MakeObject<UnitsFailingDataset>(m.dataset.Get());
    EXPECT_EQ(MessageOf([&] { m.Build(failing.Get()); }), "Generic exception");
}

TEST(CostUnits, FactorsToMilesAndSecondsCodeZeroHasNone)
{
    // Lengths convert to miles and times to seconds. An inch is 1/63360 of a mile, and a decimal
    // degree counts as 110 km, or 110000 / 1609.33 = 68.35 miles. Miles and seconds are the target
    // units and answer false just as unknown codes do, so false means that there is no factor, not
    // that the unit is invalid.
    const struct
    {
        std::int32_t units;
        bool has;
        double factor;
    } cases[] = {{kUnitsUnknown, false, 0.0},
                 {kUnitsInches, true, 1.5782828282828283e-05},
                 {2, false, 0.0},
                 {kUnitsFeet, true, 0.0001893939393939394},
                 {kUnitsMiles, false, 0.0},
                 {kUnitsMeters, true, 1.0 / 1609.33},
                 {kUnitsKilometers, true, 1000.0 / 1609.33},
                 {kUnitsDecimalDegrees, true, 68.35142574860346},
                 {kUnitsSeconds, false, 0.0},
                 {kUnitsMinutes, true, 60.0},
                 {kUnitsHours, true, 3600.0},
                 {kUnitsDays, true, 86400.0},
                 {24, false, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.units);
        double factor = -1.0;
        EXPECT_EQ(CostUnitsFactor(c.units, factor), c.has);
        if (c.has)
        {
            // The tolerance is relative because the factors run from about 0.000016 to 86400; no
            // single absolute tolerance would suit both ends.
            EXPECT_NEAR(factor, c.factor, c.factor * 1e-12);
        }
    }
}

TEST_F(NetworkAttributes, AzimuthsRoadGroupAndOneWay)
{
    m.Open();
    m.Build();
    // The elements do not form a connected route, as b-a is followed by b-d. That is enough here
    // because each is read on its own: east, west, south, south, and north against the one-way
    // street.
    m.Route({m.Edge('a', 'b'), m.Edge('b', 'a'), m.Edge('b', 'd'), m.Edge('c', 'e'),
             m.Edge('d', 'b')});
    CAttributeEvalI& from = m.Eval(u"FROMAZIMUTH");
    CAttributeEvalI& to = m.Eval(u"TOAZIMUTH");
    EXPECT_NEAR(from.GetDouble(0), 90.0, 1e-9);
    EXPECT_NEAR(to.GetDouble(0), 270.0, 1e-9) << "arriving at 90 looks back at 270";
    EXPECT_NEAR(to.GetDouble(1), 90.0, 1e-9) << "arriving at 270 looks back at 90";
    EXPECT_NEAR(from.GetDouble(2), 180.0, 1e-9);

    CAttributeEvalI& group = m.Eval(u"ROADGROUP");
    EXPECT_EQ(group.GetInt(0), 2) << "highway";
    EXPECT_EQ(group.GetInt(2), 0) << "ramp";
    EXPECT_EQ(group.GetInt(3), 3) << "road class 7";

    // The answer depends on the direction of travel, not on the street alone: elements 2 and 4 are
    // the same street b-d, yet only the one travelling along it gives 1.
    CAttributeEvalI& oneWay = m.Eval(u"ONE_WAY");
    EXPECT_EQ(oneWay.GetInt(0), 0) << "two-way";
    EXPECT_EQ(oneWay.GetInt(2), 1) << "along the one-way street";
    EXPECT_EQ(oneWay.GetInt(4), 0) << "the wrong way: travel back is allowed";
}

TEST(RoadGroupEvaluator, RoadClassesMapToRoadGroups)
{
    // Classes 10, 13 and 15 keep their number, while 0, 7, 9 and 16 all fall to group 3, which is
    // also the group of class 1.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1, 3}, {2, 2}, {3, 0}, {4, 1}, {5, 4}, {6, 6}, {7, 3}, {9, 3},
        {10, 10}, {13, 13}, {15, 15}, {16, 3}, {0, 3}};
    // Answers the element number itself as the road class, so asking the group evaluator for
    // element 4 gives the group of class 4 without any network.
    class Classes : public CAttributeEvalBase
    {
      public:
        std::int32_t GetInt(std::uint32_t i) override { return static_cast<std::int32_t>(i); }
    };
    CMyUnkPtr<CRVRoadGroupEvaluator> group =
        MakeMyUnk<CRVRoadGroupEvaluator>(MakeMyUnk<Classes>());
    for (const auto& [roadClass, roadGroup] : cases)
    {
        SCOPED_TRACE(roadClass);
        EXPECT_EQ(group->GetInt(static_cast<std::uint32_t>(roadClass)), roadGroup);
    }
    // Without a road class evaluator to read from, the answer is -1, which cannot be confused with
    // group 0.
    EXPECT_EQ(MakeMyUnk<CRVRoadGroupEvaluator>(CMyUnkPtr<CAttributeEvalI>())->GetInt(0), -1);
}

TEST_F(NetworkAttributes, RoadGroupWithoutARoadClassNameIsMinusOne)
{
    // Has to come before Open, which writes the description out. With an empty name the build
    // still succeeds and the attribute stays in the collection, answering -1.
    m.description.directions->roadClassAttribute.clear();
    m.Open();
    m.Build();
    m.Route({m.Edge('a', 'b')});
    EXPECT_EQ(m.Eval(u"ROADGROUP").GetInt(0), -1);
}

TEST_F(NetworkAttributes, RoadClassNameTheNetworkLacksIsNotImplemented)
{
    // Unlike an empty name, a name that matches no attribute stops the build itself, so no route
    // is needed to see the error.
    m.description.directions->roadClassAttribute = u"NoSuchAttribute";
    m.Open();
    EXPECT_EQ(MessageOf([&] { m.Build(); }), "Not implemented");
}

TEST_F(NetworkAttributes, AzimuthOfAJunctionIsNotImplemented)
{
    m.Open();
    m.Build();
    m.Route({m.Edge('a', 'b')});
    // Adds the junction to the index beside the route's single edge, which yields a valid element
    // number that stands for no edge and so has no direction to measure.
    const std::uint32_t junction = m.index->FindOrAdd(
        rovadel::test::JunctionRecord(static_cast<std::uint32_t>(m.lookup->Junction('b'))));
    EXPECT_EQ(MessageOf([&] { m.Eval(u"FROMAZIMUTH").GetDouble(junction); }), "Not implemented");
}

// Valencies over the network's adjacency search.
class Valencies : public testing::Test
{
  protected:
    MapNetwork m;

    CMyUnkPtr<CRVValencyAttrEvaluator> Calculator()
    {
        // Each call makes a fresh calculator, so its search count covers only the test that asked
        // for it.
        return MakeMyUnk<CRVValencyAttrEvaluator>(m.storage);
    }
};

TEST_F(Valencies, FourWayInPlainCountMode)
{
    m.net.Map(R"(
            e
            |
        a---b---c
            |
            d
    )",
              10.0);
    m.net.Way("abc");
    m.net.Way("ebd");
    // The mode is part of the description, so it has to be set before Describe copies it.
    m.net.Mode(kNetworkModePlainCount);
    m.Describe();
    m.Open();
    CMyUnkPtr<CRVValencyAttrEvaluator> valencies = Calculator();
    m.Route({m.Edge('a', 'b'), m.Edge('b', 'c')});
    // Four edges meet at b, and the valency is that count less one. The start of element 1 is the
    // same junction, so the second question is answered from the first search.
    EXPECT_EQ(valencies->GetToValency(0), 3u);
    EXPECT_EQ(valencies->GetFromValency(1), 3u);
    EXPECT_EQ(valencies->SearchCount(), 1u) << "one junction, one source: one search";
}

TEST_F(Valencies, GroupedCountsTheLargestSourceLessOne)
{
    //  Streets: a-b-c (one feature) and b-d; Other: e-b-f (one feature).
    m.net.Map(R"(
            e
            |
        a---b---c
           /|
          d f
    )",
              10.0);
    m.net.Way("abc");
    m.net.Way("ebf", Tags().Source(u"Other"));
    m.Describe();
    m.Open();
    CMyUnkPtr<CRVValencyAttrEvaluator> valencies = Calculator();
    m.Route({m.Edge('a', 'b'), m.Edge('b', 'c')});
    EXPECT_EQ(valencies->GetToValency(0), 1u) << "groups of 2 and 2";
}

TEST_F(Valencies, SameFeatureAdjacentIsCountedAgain)
{
    m.net.Map(R"(
        a---b---c
            |
            d
    )",
              10.0);
    m.net.Way("abc");
    m.net.Way("bd");
    m.Describe();
    m.Open();
    CMyUnkPtr<CRVValencyAttrEvaluator> valencies = Calculator();
    m.Route({m.Edge('a', 'b'), m.Edge('b', 'c')});
    // a-b itself, b-c of the same feature and b-d: three pairs of one source.
    EXPECT_EQ(valencies->GetToValency(0), 2u);
}

// A street of six edges a..g with side streets at every junction between.
class StreetValencies : public Valencies
{
  protected:
    // Every inner junction except f joins three edges, giving valency 2; f is crossed by l-f-m,
    // joins four and gives 3. That one different value lets a test tell a stale answer from a
    // fresh one. The network is already opened here, so tests of this fixture can no longer change
    // its description.
    void SetUp() override
    {
        m.net.Map(R"(
            h   i   j   k   l
            |   |   |   |   |
        a---b---c---d---e---f---g
                            |
                            m
        )",
                  10.0);
        m.net.Way("abcdefg");
        m.net.Way("hb");
        m.net.Way("ic");
        m.net.Way("jd");
        m.net.Way("ke");
        m.net.Way("lfm");
        m.Describe();
        m.Open();
    }
    std::vector<SNetworkElement> Street()
    {
        // Element k starts at the k-th letter and ends at the next, counting from zero: element 4
        // is e-f and element 5 is f-g, so they meet at f.
        return {m.Edge('a', 'b'), m.Edge('b', 'c'), m.Edge('c', 'd'),
                m.Edge('d', 'e'), m.Edge('e', 'f'), m.Edge('f', 'g')};
    }
};

TEST_F(StreetValencies, ToEndOfOneElementAndFromEndOfTheNextMakeOneSearch)
{
    CMyUnkPtr<CRVValencyAttrEvaluator> valencies = Calculator();
    m.Route(Street());
    const std::uint32_t to = valencies->GetToValency(4);
    EXPECT_EQ(valencies->GetFromValency(5), to);
    EXPECT_EQ(valencies->SearchCount(), 1u);
    EXPECT_EQ(to, 3u) << "at f: a-g on, and l-f-m (one feature) crossing: four pairs of one source";
}

TEST_F(StreetValencies, MemoDoesNotOutliveTheRoute)
{
    CMyUnkPtr<CRVValencyAttrEvaluator> calculator = Calculator();
    // Both evaluators share this state and through it one calculator. The second argument picks
    // the end of the element: 1 is the from end, 0 the to end.
    CMyUnkPtr<CValencyState> state = MakeMyUnk<CValencyState>(calculator);
    CMyUnkPtr<CAttributeEvalI> from = MakeMyUnk<CConcreetValencyAttrEvaluator>(state, 1);
    CMyUnkPtr<CAttributeEvalI> to = MakeMyUnk<CConcreetValencyAttrEvaluator>(state, 0);
    // Route 1 ends at f (valency 3), so the calculator last answered the to end of element 4.
    std::vector<SNetworkElement> first = Street();
    // Drops f-g, so the route ends with element 4, e-f.
    first.resize(5);
    CMyUnkPtr<CPathI> path = m.Route(first);
    from->SetPath(path);
    to->SetPath(path);
    EXPECT_EQ(to->GetInt(4), 3);
    from->Clear();
    to->Clear();
    // Built so that the old memo would fit by number: element 4 exists again but now ends at d,
    // and element 5 starts there. The turn back at e is what brings the route to d at that
    // position.
    path = m.Route({m.Edge('h', 'b'), m.Edge('b', 'c'), m.Edge('c', 'd'), m.Edge('d', 'e'),
                    m.Edge('e', 'd'), m.Edge('d', 'c')});
    from->SetPath(path);
    to->SetPath(path);
    // Element 5 starts at d where element 4 (e-d) ends: valency at d is 2 (the street on, j-d).
    // Without a reset the calculator's memo (element 4, to end, from route 1) would answer f's.
    EXPECT_EQ(from->GetInt(5), 2);
    // One search for f on the first route and one for d on the second.
    EXPECT_EQ(calculator->SearchCount(), 2u) << "the new route searched again";
}

TEST_F(StreetValencies, MidEdgeJunctionHasValencyOne)
{
    CMyUnkPtr<CRVValencyAttrEvaluator> calculator = Calculator();
    CMyUnkPtr<CValencyState> state = MakeMyUnk<CValencyState>(calculator);
    CMyUnkPtr<CAttributeEvalI> to = MakeMyUnk<CConcreetValencyAttrEvaluator>(state, 0);
    // Edge b-c is split at its middle, so element 1 ends at a point on the edge where no network
    // junction lies. The valency there is 1, and no adjacency search is made to find it.
    CMyUnkPtr<CPathI> path =
        m.Route({m.Edge('a', 'b'), m.Edge('b', 'c', 0.0, 0.5), m.Edge('b', 'c', 0.5, 1.0)});
    to->SetPath(path);
    EXPECT_EQ(to->GetInt(1), 1);
    // Checked before the to end of element 0 is asked for, since that is a real junction.
    EXPECT_EQ(calculator->SearchCount(), 0u);
    EXPECT_EQ(to->GetInt(0), 2) << "at b: the street on and h-b";
}
} // namespace
