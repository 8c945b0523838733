#include "config/CDirConfigFactsI.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "generator/CFactsAccessIm.h"
#include "generator/SideCalculators.h"
#include "route/CDirShapeIm.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"
#include "support/route/PlanarCalculator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::PathOfRecords;

// A route eastward along edges 0 .. n-1 (each one unit long) of a network with every attribute
// the side facts read; side roads are added per junction.
struct SideNetwork
{
    explicit SideNetwork(std::uint32_t n, std::vector<std::uint32_t> legs = {})
    {
        network = MakeMyUnk<FakeDirectionsNetwork>();
        std::vector<SNetworkElement> records;
        for (std::uint32_t i = 0; i < n; ++i)
            records.push_back(EdgeRecord(100 + i));
        path = PathOfRecords(records);
        for (std::uint32_t i = 0; i < legs.size(); ++i)
        {
            CMyUnkPtr<CPathElementI> element;
            path->GetElement(i, element);
            static_cast<CPathElementIm*>(element.Get())->SetStopIndex(legs[i]);
        }
        network->SetRoute(CMyUnkPtr<CPathI>(path));
        group = network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
        to = network->AddAttribute(u"TOAZIMUTH", kAttributeValueInteger);
        from = network->AddAttribute(u"FROMAZIMUTH", kAttributeValueInteger);
        turn = network->AddAttribute(u"TURNANGLE", kAttributeValueDouble);
        shape = network->AddAttribute(u"SHAPE", kAttributeValueShape);
        network->SetTables(CMyUnkPtr<CDistanceCalculatorI>(MakePlanarCalculator()));
        for (std::uint32_t i = 0; i < n; ++i)
        {
            network->SetInt(i, group, 1);
            network->SetInt(i, to, 270);
            network->SetInt(i, from, 90);
            network->SetDouble(i, turn, 0.0);
            network->SetShape(i, shape, Polyline({{double(i), 0}, {double(i + 1), 0}}));
            network->SetAdjacencies(i, 1, {});
        }
        for (std::uint32_t i = 0; i + 1 < n; ++i)
            ends[i].push_back({i + 1, 2000 + i});
    }

    // A side road leaving the junction at the end of element i with FROMAZIMUTH azimuth and a
    // shape towards dy (north positive).
    void SideRoad(std::uint32_t i, std::int32_t azimuth, double dy)
    {
        const std::uint32_t e = network->AddRecord(EdgeRecord(500 + side++));
        network->SetInt(e, from, azimuth);
        network->SetShape(e, shape, Polyline({{double(i + 1), 0}, {double(i + 1), dy}}));
        ends[i].push_back({e, 3000 + e});
    }

    void Stops(std::vector<std::uint32_t> curbs)
    {
        CMyUnkPtr<CDirStopsCollIm> stops = MakeMyUnk<CDirStopsCollIm>();
        for (const std::uint32_t curb : curbs)
        {
            CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
            stop->SetCurbApproach(curb);
            stops->Add(CMyUnkPtr<CDirStopI>(stop));
        }
        path->SetStops(CMyUnkPtr<CDirStopsCollI>(stops));
    }

    void Finish()
    {
        for (auto& [i, pairs] : ends)
            network->SetAdjacencies(i, 1, pairs);
    }

    CMyUnkPtr<FakeDirectionsNetwork> network;
    CMyUnkPtr<CPathIm> path;
    std::uint32_t group = 0, to = 0, from = 0, turn = 0, shape = 0, side = 0;
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> ends;
};

class Fact : public CDirConfigFactI
{
  public:
    explicit Fact(std::u16string id) : m_id(std::move(id)) {}
    const char16_t* GetId() override { return m_id.c_str(); }
    const char16_t* GetRule() override { return u""; }

  private:
    std::u16string m_id;
};

class Facts : public CDirConfigFactsI
{
  public:
    explicit Facts(std::vector<std::u16string> ids)
    {
        for (auto& id : ids)
            m_facts.push_back(MakeMyUnk<Fact>(id));
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_facts.size()); }
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigFactI>& fact) override
    {
        fact = CMyUnkPtr<CDirConfigFactI>(m_facts[static_cast<std::size_t>(index)]);
    }

  private:
    std::vector<CMyUnkPtr<Fact>> m_facts;
};

CMyUnkPtr<CFactsAccessIm> BuildFacts(SideNetwork& net, std::vector<std::u16string> ids)
{
    net.Finish();
    auto access = MakeMyUnk<CFactsAccessIm>();
    Facts section(std::move(ids));
    access->Init(CMyUnkPtr<CDirectionsNetworkI>(net.network), &section, nullptr,
                 [](const CMyString&) -> CMyUnkPtr<CTokenEvaluatorI> { return {}; });
    access->Reset(CMyUnkPtr<CPathI>(net.path));
    return access;
}

std::vector<std::uint32_t> Occurrences(CFactsAccessI& access, const char16_t* fact)
{
    std::vector<std::uint32_t> elements;
    std::uint32_t index = 0;
    if (!access.GetFactIndex(fact, index))
        return elements;
    SFactPosition p;
    for (bool found = access.FindFactPosition(0, index, p); found;
         found = access.FindNextFactPosition(p, p))
        elements.push_back(p.position.element);
    return elements;
}

CMyUnkPtr<CSideValencyCalcI> Valency(SideNetwork& net)
{
    net.Finish();
    return CSideValencyCalcIm::Create(CMyUnkPtr<CDirectionsNetworkI>(net.network));
}

TEST(SideValency, SideRoadsCountByAzimuth)
{
    // Eastward: arriving TOAZIMUTH 270, leaving FROMAZIMUTH 90. North (0) is left, south (180)
    // right, and a road leaving at 45 is left too.
    SideNetwork net(2);
    net.SideRoad(0, 0, 1.0);
    net.SideRoad(0, 180, -1.0);
    net.SideRoad(0, 45, 1.0);
    auto valency = Valency(net);
    ASSERT_TRUE(valency);
    std::uint32_t left = 9, right = 9;
    valency->Calc(0, 1, 270, 90, left, right);
    EXPECT_EQ(left, 2u);
    EXPECT_EQ(right, 1u);
}

TEST(SideValency, StraightOnWithEqualAzimuthsCountsBothSideRoadsRight)
{
    SideNetwork net(2);
    net.SideRoad(0, 0, 1.0);
    net.SideRoad(0, 180, -1.0);
    auto valency = Valency(net);
    std::uint32_t left = 9, right = 9;
    valency->Calc(0, 1, 90, 90, left, right);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(right, 2u);
}

TEST(SideValency, RoadOfUnknownAzimuthIsDecidedByItsShape)
{
    // FROMAZIMUTH -1 would read as the largest unsigned number and count left; the shape heads
    // south, so it counts right.
    SideNetwork net(2);
    net.SideRoad(0, -1, -1.0);
    auto valency = Valency(net);
    std::uint32_t left = 9, right = 9;
    valency->Calc(0, 1, 270, 90, left, right);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(right, 1u);
}

TEST(SideValency, EqualAzimuthDecidedByShapeStraightOnCountsNeitherReverseCountsRight)
{
    struct Case
    {
        const char* what;
        SPointF64 to;
        std::uint32_t left, right;
    };
    const Case cases[] = {
        {"straight on", {3, 0}, 0, 0},
        {"back the way it came", {0, 0}, 0, 1},
        {"north", {2, 1}, 1, 0},
        {"shorter than 5 m", {2, 0.001}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SideNetwork net(2);
        net.SideRoad(0, 270, 1.0);
        net.network->SetShape(2, net.shape, Polyline({{2, 0}, c.to}));
        auto valency = Valency(net);
        std::uint32_t left = 9, right = 9;
        valency->Calc(0, 1, 270, 90, left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(SideValency, RoundaboutPassedTwiceCountsEachWayOutOnItsOwn)
{
    // The end of element 0 leads to 1 (north) and to a road south; leaving by 1 counts the
    // south road, leaving by the south road counts 1.
    SideNetwork net(2);
    net.network->SetInt(1, net.from, 0);
    net.SideRoad(0, 180, -1.0);
    auto valency = Valency(net);
    std::uint32_t left = 9, right = 9;
    valency->Calc(0, 1, 270, 0, left, right);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(right, 1u);
    valency->Calc(0, 2, 270, 180, left, right);
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(right, 0u);
}

TEST(StreetSide, PedestrianRouteTakesTheCurbsAtItsEndsAndTheCheaperSidesBetween)
{
    // Origin curb 1 (right), destination curb 2 (left); a road to the left after element 0 and
    // one to the right after element 2: the walk stays right past the first and crosses at the
    // end.
    SideNetwork net(4);
    net.SideRoad(0, 0, 1.0);
    net.SideRoad(2, 180, -1.0);
    net.Stops({1, 2});
    auto access = BuildFacts(net, {u"SideChanged", u"RightStreetSide", u"LeftStreetSide",
                                   u"RightIntersection", u"LeftIntersection"});
    EXPECT_EQ(Occurrences(*access, u"RightStreetSide"), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(Occurrences(*access, u"LeftStreetSide"), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(Occurrences(*access, u"SideChanged"), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(Occurrences(*access, u"LeftIntersection"), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Occurrences(*access, u"RightIntersection"), (std::vector<std::uint32_t>{3}));

    std::uint32_t index = 0;
    ASSERT_TRUE(access->GetFactIndex(u"SideChanged", index));
    SFactPosition p;
    ASSERT_TRUE(access->FindFactPosition(0, index, p));
    std::uint32_t side = 0;
    ASSERT_TRUE(access->GetFactValue(p.value, kFactKeyStreetSide, side));
    EXPECT_EQ(side, 2u);
}

TEST(StreetSide, ReversalCostsTheSameOnEverySide)
{
    // A left road would keep the walk right; after a reversal (TURNANGLE 180) every cost of
    // that entry is 3, so a free entry follows the side after it.
    SideNetwork net(3);
    net.SideRoad(0, 0, 1.0);
    net.network->SetDouble(1, net.turn, 180.0);
    net.Stops({1, 2});
    auto access = BuildFacts(net, {u"SideChanged", u"LeftStreetSide"});
    EXPECT_EQ(Occurrences(*access, u"LeftStreetSide"), (std::vector<std::uint32_t>{1, 2}));
}

TEST(StreetSide, SidesAroundAnEmptyLegTakeTheStopsOfTheirOwnLegs)
{
    // Stops 1 and 2 are at one place (leg 1 has no element): elements 2 and 3 form leg 2, whose
    // first entry takes stop 2 (left) and last entry stop 3 (right).
    SideNetwork net(4, {0, 0, 2, 2});
    net.Stops({1, 1, 2, 1});
    auto access = BuildFacts(net, {u"SideChanged", u"RightStreetSide", u"LeftStreetSide"});
    EXPECT_EQ(Occurrences(*access, u"LeftStreetSide"), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(Occurrences(*access, u"RightStreetSide"), (std::vector<std::uint32_t>{0, 1, 3}));
}

TEST(StreetSide, LeftIntersectionWithoutSideChangedYieldsNothing)
{
    SideNetwork net(3);
    net.SideRoad(0, 0, 1.0);
    net.Stops({1, 2});
    auto access = BuildFacts(net, {u"LeftIntersection", u"Intersection"});
    std::uint32_t index = 0;
    EXPECT_FALSE(access->GetFactIndex(u"LeftIntersection", index));
}
} // namespace
