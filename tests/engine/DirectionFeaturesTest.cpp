// The direction features of a hand-made result tree over a host solve of an ASCII map, written
// into "Direction Points" and "Direction Lines" classes of a GeoPackage and read back through the
// host: sequences over items and events, arrival times and offsets, stop fields, point types and
// texts, event places and levels, line rows with their pieces, measures and levels, and failures.

#include "engine/DirectionFeatures.h"

#include "HandMadeResultTree.h"
#include "OutputRows.h"
#include "OutputTablesFixture.h"
#include "RouteGeometryFixture.h"
#include "com/NameTables.h"
#include "engine/IRVDirectionsEngineParams.h"
#include "generator/CDirectionsImpl.h"
#include "generator/CRouteItemI.h"
#include "generator/DirStringTags.h"
#include "host/ComObject.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/PointCollection.h"
#include "language/CLngStringIm.h"
#include "language/CLngTextIm.h"
#include "route/CRouteIm.h"
#include "support/route/PathContents.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
// The solver's input classes as the engine parameters hand them out.
class Inputs final : public ComObject<IRVDirectionsInputs>
{
  public:
    // A stopsIdField of -1 means the inputs have no id field, and stops may then be null. Both
    // switches the interface offers, HasIncidentsAndFacilities and HasIdFields, are derived from
    // these arguments.
    Inputs(bool closestFacility, ComPtr<IFeatureClass> stops, std::int32_t stopsIdField)
        : m_closestFacility(closestFacility), m_stops(std::move(stops)),
          m_stopsIdField(stopsIdField)
    {
    }
    HRESULT get_StopsIdField(std::int32_t* index) override
    {
        *index = m_stopsIdField;
        return S_OK;
    }
    HRESULT get_Stops(IFeatureClass** stops) override
    {
        *stops = nullptr;
        return m_stops.CopyTo(stops);
    }
    HRESULT get_IncidentsIdField(std::int32_t* index) override
    {
        *index = -1;
        return S_OK;
    }
    HRESULT get_Incidents(IFeatureClass** incidents) override
    {
        *incidents = nullptr;
        return S_OK;
    }
    HRESULT get_FacilitiesIdField(std::int32_t* index) override
    {
        *index = -1;
        return S_OK;
    }
    HRESULT get_Facilities(IFeatureClass** facilities) override
    {
        *facilities = nullptr;
        return S_OK;
    }
    HRESULT get_HasIncidentsAndFacilities(VARIANT_BOOL* has) override
    {
        *has = m_closestFacility ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_HasIdFields(VARIANT_BOOL* has) override
    {
        *has = m_stopsIdField >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

  private:
    bool m_closestFacility;
    ComPtr<IFeatureClass> m_stops;
    std::int32_t m_stopsIdField;
};

// Pairs of values by route id.
class Lookup final : public ComObject<IRVDirectionsLookup>
{
  public:
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override
    {
        *empty = m_pairs.empty() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // A second Add for the same key changes nothing, since emplace keeps the pair already there,
    // and still answers S_OK.
    HRESULT Add(std::int32_t key, std::uint32_t first, std::uint32_t second) override
    {
        m_pairs.emplace(key, std::pair{first, second});
        return S_OK;
    }
    // An unknown key gives S_FALSE and leaves value untouched. S_FALSE counts as success for
    // SUCCEEDED, so a caller has to compare with S_OK before using the value.
    HRESULT GetFirst(std::int32_t key, std::uint32_t* value) override
    {
        const auto found = m_pairs.find(key);
        if (found == m_pairs.end())
            return S_FALSE;
        *value = found->second.first;
        return S_OK;
    }
    HRESULT GetSecond(std::int32_t key, std::uint32_t* value) override
    {
        const auto found = m_pairs.find(key);
        if (found == m_pairs.end())
            return S_FALSE;
        *value = found->second.second;
        return S_OK;
    }

  private:
    std::map<std::int32_t, std::pair<std::uint32_t, std::uint32_t>> m_pairs;
};

// One route over a small street map, and the two tables its directions are written to. SetUp
// prepares both with default settings; a test describes the route's items as ItemPlan values,
// passes them to Write and compares the rows that Points and Lines read back. Tests that need
// other fields put another class into m_points first.
class DirectionFeaturesTest : public RouteGeometryFixture, public engine::test::OutputTablesFixture
{
  protected:
    void SetUp() override
    {
        // Comes first, as the class ids, the geometry and the route path used below and in the
        // tests are the results of this solve.
        ReadMainStreetRoute();
        // A pointer, not a copy: a test that changes m_geometry later, for instance to switch
        // measures on, changes what the writer sees.
        m_output.geometry = &m_geometry;
        m_sources.facilitiesClassId = m_run.firstClassId;
        m_sources.incidentsClassId = m_run.secondClassId;
        MakeWorkspace(false);
        // The outputs in the map's own spatial reference.
        ComPtr<IGeometry> shape;
        ASSERT_EQ(S_OK, ReadTraversalShape(m_geometry, kTraversalJunctions, 1, shape));
        m_reference = nullptr;
        ASSERT_EQ(S_OK, shape->get_SpatialReference(m_reference.Put()));
        m_output.spatialReference = m_reference;
        CreateOutputs(false);
    }

    // The two output classes; with idFields the points carry "StopOID".
    void CreateOutputs(bool idFields)
    {
        m_points = std::make_unique<RVDirectionPointsClass>(
            idFields ? u"Direction Points With Ids" : u"Direction Points", false, idFields, false);
        ASSERT_EQ(S_OK, Create(*m_points, false));
        ASSERT_EQ(S_OK, Create(m_lines, false));
    }

    // Puts new directions on the same route path at each call, but does not empty the tables, so
    // the rows of a second successful call follow those of the first. hasLevels is the flag of the
    // whole directions, apart from the level flags of the single items.
    HRESULT Write(const std::vector<ItemPlan>& items, std::uint32_t hasLevels = 0)
    {
        CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
        directions->SetHasLevels(hasLevels);
        for (const ItemPlan& plan : items)
            directions->AddItem(MakeItem(plan));
        m_routePath->SetDirections(directions);
        return WriteRouteDirectionFeatures(m_output, m_sources, *m_routePath, *m_points, m_lines);
    }

    std::vector<ReadRow> Points() { return RowsOf(m_points->BoundClass()); }
    std::vector<ReadRow> Lines() { return RowsOf(m_lines.BoundClass()); }

    DirectionFeaturesOutput m_output;
    DirectionStopSources m_sources;
    // A pointer, so that a test can replace the class SetUp made by one with other fields; Write
    // and Points then use the new one.
    std::unique_ptr<RVDirectionPointsClass> m_points;
    RVDirectionLinesClass m_lines{u"Direction Lines"};
};

// A macro rather than a function, so that a failure names the line of the test. expected is an x,
// y pair. The local copies evaluate each argument once, and do-while makes the whole a single
// statement, usable under an if without braces.
#define EXPECT_VERTEX_AT(expected, vertex)                                                         \
    do                                                                                             \
    {                                                                                              \
        const auto e_ = (expected);                                                                \
        const Vertex v_ = (vertex);                                                                \
        EXPECT_NEAR(e_.first, v_.x, kCentimetre);                                                  \
        EXPECT_NEAR(e_.second, v_.y, kCentimetre);                                                 \
    } while (false)

TEST_F(DirectionFeaturesTest, SequencesRunOverItemsAndTheirEventsAndSkipItemsWithoutManeuver)
{
    ItemPlan depart;
    depart.kind = kRouteItemDeparture;
    depart.maneuverCode = Code(tovuDMTDepart);
    // Arguments are the from element and the percentage along it, the to element with its
    // percentage, and the middle element. The route has three: element 0 runs from the first stop,
    // half way along a-b, to b, element 1 is b-c, and element 2 goes from c to the last stop, half
    // way along c-d. Percentages count over the travelled part.
    depart.network = Place(0, 0.0, 0, 100.0, 0);
    ItemPlan straight;
    straight.network = Place(1, 0.0, 1, 100.0, 1);
    straight.events = {EventAt(1, 0.25), EventAt(1, 0.5), EventAt(1, 0.75)};
    ItemPlan silent;
    silent.maneuver = false;
    ItemPlan arrive;
    arrive.kind = kRouteItemArrival;
    arrive.maneuverCode = Code(tovuDMTStop);
    arrive.network = Place(2, 100.0, 2, 100.0, 2);
    ASSERT_EQ(S_OK, Write({depart, straight, silent, arrive}));
    const std::vector<ReadRow> points = Points();
    ASSERT_EQ(6u, points.size());
    // The departure is 1, the straight item 2 and its events 3 to 5. The silent item writes no row
    // but still uses up 6, so the arrival gets 7.
    const double sequences[] = {1, 2, 3, 4, 5, 7};
    const double types[] = {tovuDPTDepart,       tovuDPTStraight,     tovuDPTGeneralEvent,
                            tovuDPTGeneralEvent, tovuDPTGeneralEvent, tovuDPTArrive};
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sequences[i], points[i].Number(u"Sequence"));
        EXPECT_EQ(types[i], points[i].Number(u"DirectionPointType"));
        EXPECT_EQ(m_routePath->GetID(), points[i].Number(u"RouteID"));
    }
    // The stop fields of the departure (stop 0) and the arrival (stop index 0 + 1).
    const auto stops = test::StopsOf(*m_routePath);
    EXPECT_EQ(stops[0]->GetObjectId(), points[0].Number(u"StopID"));
    EXPECT_EQ(stops[1]->GetObjectId(), points[5].Number(u"StopID"));
    EXPECT_TRUE(points[1].IsNull(u"StopID"));
    // The departure stands at the first stop's place on the street, the events along b-c.
    EXPECT_VERTEX_AT(Between('a', 'b', 0.5, 0.0), points[0].vertices.at(0));
    EXPECT_VERTEX_AT(Between('b', 'c', 0.25, 0.0), points[2].vertices.at(0));
    EXPECT_VERTEX_AT(Between('c', 'd', 0.5, 0.0), points[5].vertices.at(0));
}

TEST_F(DirectionFeaturesTest, ArrivalTimeIsUtcAndTheOffsetWholeMinutesTowardZero)
{
    struct Case
    {
        const char* name;
        bool timed;
        double offset;
        double minutes;
    };
    // Minutes are days times 1440, cut toward zero: 0.0104 gives 14.976 and so 14, and -0.0104
    // gives -14, where rounding down would give -15. The untimed row expects nulls, so its zeros
    // are not compared.
    const Case cases[] = {
        {"-0.25 days", true, -0.25, -360.0},
        {"0.0104 days", true, 0.0104, 14.0},
        {"-0.0104 days", true, -0.0104, -14.0},
        {"no time", false, 0.0, 0.0},
    };
    std::vector<ItemPlan> items;
    constexpr double kStart = 45000.5;
    for (const Case& c : cases)
    {
        ItemPlan item;
        if (c.timed)
        {
            item.times.startTime = CMyDateTime(kStart);
            item.times.startUTCOffset = CMyDateTime(c.offset);
        }
        items.push_back(item);
    }
    ASSERT_EQ(S_OK, Write(items));
    const std::vector<ReadRow> points = Points();
    ASSERT_EQ(std::size(cases), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        if (!c.timed)
        {
            EXPECT_TRUE(points[i].IsNull(u"ArrivalTime"));
            EXPECT_TRUE(points[i].IsNull(u"ArrivalUTCOffset"));
            continue;
        }
        EXPECT_EQ(c.minutes, points[i].Number(u"ArrivalUTCOffset"));
        // UTC is local time minus offset: 45000.5 with an offset of -0.25 days is stored as
        // 45000.75. The tolerance of 1e-6 days is less than a tenth of a second.
        EXPECT_NEAR(kStart - c.offset, points[i].Number(u"ArrivalTime"), 1e-6);
    }
}

TEST_F(DirectionFeaturesTest, TextsGoToTheirFieldsTheLaterOfOneFieldWinning)
{
    ItemPlan depart;
    depart.kind = kRouteItemDeparture;
    depart.maneuverCode = Code(tovuDMTDepart);
    depart.azimuth = 87.5;
    // "Start at Stop 1" and "Go east" both aim at DisplayText. The general text stands last in the
    // list, so it is the one that stays.
    depart.texts = {{kStringTagDepart, u"Start at Stop 1"},
                    {kStringTagLength, u"0.1 mi"},
                    {kStringTagStreetName, u"Main"},
                    {kStringTagToward, u"Side"},
                    {kStringTagGeneral, u"Go east"}};
    ItemPlan arrive;
    arrive.kind = kRouteItemArrival;
    arrive.maneuverCode = Code(tovuDMTStop);
    ASSERT_EQ(S_OK, Write({depart, arrive}));
    const std::vector<ReadRow> points = Points();
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(u"Go east", points[0].Text(u"DisplayText"));
    EXPECT_EQ(u"Main", points[0].Text(u"Name"));
    EXPECT_EQ(u"Side", points[0].Text(u"TowardName"));
    EXPECT_EQ(87.5, points[0].Number(u"Azimuth"));
    for (const char16_t* field : {u"ExitName", u"AlternateName", u"IntersectingName", u"BranchName",
                                  u"ShortVoiceInstruction", u"VoiceInstruction"})
        EXPECT_TRUE(points[0].IsNull(field));
    // Without a street-name text the stop's name stays.
    const auto stops = test::StopsOf(*m_routePath);
    // The name comes from the solve and may be empty; an empty name is written as null, so both
    // outcomes are allowed for.
    const std::u16string name = stops[1]->GetName();
    if (name.empty())
        EXPECT_TRUE(points[1].IsNull(u"Name"));
    else
        EXPECT_EQ(name, points[1].Text(u"Name"));
}

TEST_F(DirectionFeaturesTest, EveryManeuverCodeHasItsPointType)
{
    struct Case
    {
        std::uint32_t code;
        std::int32_t type;
    };
    // Codes without a point type of their own give tovuDPTUnknown instead of failing, plain
    // numbers such as 0, 1 and 33 as well as named codes such as tovuDMTHighwayExit. Names are no
    // sure guide to the pairs: a passage becomes a door.
    const Case cases[] = {
        {0, tovuDPTUnknown},
        {1, tovuDPTUnknown},
        {Code(tovuDMTStop), tovuDPTArrive},
        {Code(tovuDMTTurnLeft), tovuDPTLeftTurn},
        {Code(tovuDMTSharpRight), tovuDPTSharpRight},
        {Code(tovuDMTHighwayExit), tovuDPTUnknown},
        {Code(tovuDMTForkLeft), tovuDPTLeftFork},
        {Code(tovuDMTTripItem), tovuDPTUnknown},
        {Code(tovuDMTEndOfFerry), tovuDPTOffFerry},
        {Code(tovuDMTTurnLeftRight), tovuDPTLeftTurnAndImmediateRightTurn},
        {Code(tovuDMTTurnRightLeft), tovuDPTRightTurnAndImmediateLeftTurn},
        {Code(tovuDMTPassage), tovuDPTDoor},
        {33, tovuDPTUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, DirectionPointTypeOfManeuver(c.code)) << c.code;
}

TEST_F(DirectionFeaturesTest, AnEventAtFractionOneHalfLiesHalfWayAlongItsElement)
{
    ItemPlan item;
    item.network = Place(0, 0.0, 2, 100.0, 1);
    // The largest double marks an event without a position. That event names element 2, yet its
    // point is expected at the item's start on element 0.
    item.events = {EventAt(1, 0.5), EventAt(2, std::numeric_limits<double>::max())};
    ASSERT_EQ(S_OK, Write({item}));
    const std::vector<ReadRow> points = Points();
    ASSERT_EQ(3u, points.size());
    EXPECT_VERTEX_AT(Between('b', 'c', 0.5, 0.0), points[1].vertices.at(0));
    // An event without a position stands at its item's point.
    EXPECT_VERTEX_AT(Between('a', 'b', 0.5, 0.0), points[2].vertices.at(0));
}

TEST_F(DirectionFeaturesTest, AnEventOfAnItemWithoutAStartLevelHasNoLevel)
{
    ItemPlan unknown;
    unknown.network = Place(0, 0.0, 0, 100.0, 0);
    unknown.events = {EventAt(0, 0.5)};
    ItemPlan known;
    known.network = Place(1, 0.0, 1, 100.0, 1);
    // The start level counts together with this flag; the first item has no start level, and its
    // row and its event's row get null.
    known.network->hasStartLevel = 1;
    known.network->startLevel = 3;
    known.events = {EventAt(1, 0.5)};
    // The 1 says that the directions carry levels at all. Rows come as an item and then its
    // events, so points 0 and 1 belong to the first item and 2 and 3 to the second.
    ASSERT_EQ(S_OK, Write({unknown, known}, 1));
    const std::vector<ReadRow> points = Points();
    ASSERT_EQ(4u, points.size());
    EXPECT_TRUE(points[0].IsNull(u"Level"));
    EXPECT_TRUE(points[1].IsNull(u"Level"));
    EXPECT_EQ(3.0, points[2].Number(u"Level"));
    EXPECT_EQ(3.0, points[3].Number(u"Level"));
}

TEST_F(DirectionFeaturesTest, LineRowsSplitAtTheMiddleElementAndNameTheirPoint)
{
    ItemPlan both;
    // Elements before the middle one make the maneuver segment, the middle element and those after
    // it the segment. Here element 0 goes to the first line and elements 1 and 2 to the second.
    both.network = Place(0, 0.0, 2, 100.0, 1);
    both.network->hasStartLevel = 1;
    // Level -1 is a real level, not a sign for none; the flag tells whether there is one. It
    // reaches the line row although Write gets hasLevels 0 here.
    both.network->startLevel = -1;
    ItemPlan segmentOnly;
    segmentOnly.network = Place(1, 0.0, 2, 50.0, 1);
    ItemPlan maneuverOnly;
    maneuverOnly.network = Place(1, 30.0, 1, 70.0, 2);
    // Without a network place the item still gets a point but no line, so four points stand beside
    // four lines and the last point is named by none.
    ItemPlan none;
    ASSERT_EQ(S_OK, Write({both, segmentOnly, maneuverOnly, none}));
    const std::vector<ReadRow> points = Points();
    const std::vector<ReadRow> lines = Lines();
    ASSERT_EQ(4u, points.size());
    ASSERT_EQ(4u, lines.size());
    const double pointIds[] = {points[0].Number(u"ObjectID"), points[0].Number(u"ObjectID"),
                               points[1].Number(u"ObjectID"), points[2].Number(u"ObjectID")};
    const std::int32_t types[] = {tovuDLTManeuverSegment, tovuDLTSegment, tovuDLTSegment,
                                  tovuDLTManeuverSegment};
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pointIds[i], lines[i].Number(u"DirectionPointID"));
        EXPECT_EQ(types[i], lines[i].Number(u"DirectionLineType"));
        EXPECT_EQ(m_routePath->GetID(), lines[i].Number(u"RouteID"));
        // The lengths and times are the item's own figures, not measured on the shape: the first
        // maneuver line is 50 m long but says 22. Each type has its own numbers, so a mix-up
        // shows.
        EXPECT_EQ(types[i] == tovuDLTSegment ? 11.0 : 22.0, lines[i].Number(u"Meters"));
        EXPECT_EQ(types[i] == tovuDLTSegment ? 1.5 : 2.5, lines[i].Number(u"Minutes"));
    }
    // The first item: a-b from the stop to b, then b to d's stop; a start level without a middle
    // level gives the maneuver segment its from level only.
    EXPECT_VERTEX_AT(Between('a', 'b', 0.5, 0.0), lines[0].vertices.front());
    EXPECT_VERTEX_AT(m_net.Point('b'), lines[0].vertices.back());
    EXPECT_VERTEX_AT(m_net.Point('b'), lines[1].vertices.front());
    EXPECT_VERTEX_AT(Between('c', 'd', 0.5, 0.0), lines[1].vertices.back());
    EXPECT_EQ(-1.0, lines[0].Number(u"FromLevel"));
    EXPECT_TRUE(lines[0].IsNull(u"ToLevel"));
    EXPECT_TRUE(lines[1].IsNull(u"FromLevel"));
    EXPECT_TRUE(lines[1].IsNull(u"ToLevel"));
    // The middle element is the from element: one segment from b to a quarter along c-d.
    EXPECT_VERTEX_AT(m_net.Point('b'), lines[2].vertices.front());
    EXPECT_VERTEX_AT(Between('c', 'd', 0.25, 0.0), lines[2].vertices.back());
    // One element, middle past it: the maneuver segment from 0.3 to 0.7 of b-c.
    ASSERT_EQ(2u, lines[3].vertices.size());
    EXPECT_VERTEX_AT(Between('b', 'c', 0.3, 0.0), lines[3].vertices.front());
    EXPECT_VERTEX_AT(Between('b', 'c', 0.7, 0.0), lines[3].vertices.back());
}

TEST_F(DirectionFeaturesTest, LinesCarryRouteMeasuresOverTheirStretch)
{
    // Measures of the route's cached length, unscaled.
    std::int32_t attribute = -1;
    ASSERT_TRUE(FindCumulativeAttributeByName(*m_run.pathCache, u"Length", &attribute));
    // A factor of 0 switches scaling off; it does not multiply, or the check below that total is
    // above 0 would fail.
    m_run.pathCache->GetAttributes()[attribute].factor = 0.0;
    m_geometry.measures = true;
    m_geometry.measureAttribute = attribute;
    m_geometry.largestMeasure = 1e9;
    struct Case
    {
        const char* name;
        SDirNetworkValues place;
        // Measures at the ends of each line, as shares of the route's 200 m (-1: no line).
        double maneuver[2];
        double segment[2];
    };
    // The 200 m are 50 on element 0, 100 on element 1 and 50 on element 2. The second case starts
    // half way along element 1, at 50 + 50 = 100, and ends half way along element 2, at 150 + 25 =
    // 175. A middle element of 3 lies past the route, so the third case is a maneuver segment
    // alone.
    const Case cases[] = {
        {"split at the middle element", Place(0, 0.0, 2, 100.0, 1), {0.0, 50.0}, {50.0, 200.0}},
        {"middle is the from element", Place(1, 50.0, 2, 50.0, 1), {-1, -1}, {100.0, 175.0}},
        {"middle past the last element", Place(2, 0.0, 2, 50.0, 3), {150.0, 175.0}, {-1, -1}},
    };
    // The route's whole length in the attribute's units.
    double total = 0.0;
    {
        auto whole = NewPolyline();
        auto none = NewPolyline();
        // With middle element 0 equal to the from element, the whole route goes into the segment
        // line and the other stays empty; the measure of its last vertex is then the route's
        // length.
        const auto info = MakeMyUnk<CDirNetworkInfoImpl>(Place(0, 0.0, 2, 100.0, 0));
        ASSERT_EQ(S_OK, BuildDirectionLineGeometry(m_geometry, *m_routePath, *info, none.Get(),
                                                   whole.Get()));
        total = VerticesOf(whole.Get()).back().m;
        ASSERT_GT(total, 0.0);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto maneuver = NewPolyline();
        auto segment = NewPolyline();
        const auto info = MakeMyUnk<CDirNetworkInfoImpl>(c.place);
        ASSERT_EQ(S_OK, BuildDirectionLineGeometry(m_geometry, *m_routePath, *info, maneuver.Get(),
                                                   segment.Get()));
        for (const auto& [line, ends] :
             {std::pair{maneuver.Get(), c.maneuver}, std::pair{segment.Get(), c.segment}})
        {
            const std::vector<Vertex> vertices = VerticesOf(line);
            if (ends[0] < 0)
            {
                EXPECT_TRUE(vertices.empty());
                continue;
            }
            ASSERT_FALSE(vertices.empty());
            // Scaling the shares by total keeps the test free of the attribute's unit; the
            // tolerance is one thousandth of the route, or 0.2 m.
            EXPECT_NEAR(total * ends[0] / 200.0, vertices.front().m, total * 1e-3);
            EXPECT_NEAR(total * ends[1] / 200.0, vertices.back().m, total * 1e-3);
        }
    }
}

TEST_F(DirectionFeaturesTest, AMissingCumulativeEntryFailsTheWriteKeepingEarlierRows)
{
    // An attribute without a value on the route's elements, so that asking for a measure of it
    // fails.
    const std::int32_t index = m_run.pathCache->AddAttribute(-1, 1.0, CMyString(u"None"), true);
    ItemPlan first;
    first.network = Place(0, 0.0, 0, 100.0, 0);
    ItemPlan second;
    second.network = Place(1, 0.0, 1, 100.0, 1);
    m_geometry.measures = true;
    m_geometry.measureAttribute = index;
    EXPECT_EQ(E_UNEXPECTED, Write({first, second}));
    // The first item already needs a measure, so the write stops before a point is stored.
    EXPECT_TRUE(Points().empty());
    // Measures off: both written.
    m_geometry.measures = false;
    // Both places have the middle element equal to the from element, so each item gives one
    // segment line: two points and two lines.
    ASSERT_EQ(S_OK, Write({first, second}));
    EXPECT_EQ(2u, Points().size());
    EXPECT_EQ(2u, Lines().size());
}

TEST_F(DirectionFeaturesTest, StopOidIsReadFromTheStopsRowOfTheStop)
{
    // A class of stop rows with a "StopOID" field, object ids as the solve's stops.
    const auto stops = test::StopsOf(*m_routePath);
    ComPtr<IFieldsEdit> fields;
    ASSERT_EQ(S_OK, CreateFieldsObject(fields.Put()));
    for (const auto& [name, type] :
         {std::pair{u"ObjectID", kFieldObjectId}, std::pair{u"StopOID", kFieldInteger}})
    {
        ComPtr<IFieldEdit> field;
        ASSERT_EQ(S_OK, CreateFieldObject(field.Put()));
        field->put_Name(Text(name));
        field->put_Type(type);
        fields->AddField(field.As<IField>().Get());
    }
    auto shape = ShapeTemplate();
    fields->AddField(shape.Get());
    ComPtr<IFeatureClass> input;
    ASSERT_EQ(S_OK, Features()->CreateFeatureClass(Text(u"Input"), fields.As<IFields>().Get(),
                                                   nullptr, nullptr, kFeatureTypeSimple,
                                                   Text(u"Shape"), Text(u""), input.Put()));
    std::int32_t stopOid = -1;
    input->FindField(Text(u"StopOID"), &stopOid);
    // The rows are expected to get object ids 1, 2 and so on as they are stored, so the loop must
    // reach the last stop's id. The values start at 101, so that an object id written by mistake
    // in place of StopOID would be noticed.
    for (std::uint32_t oid = 1; oid <= stops.back()->GetObjectId(); ++oid)
    {
        ComPtr<IFeature> row;
        ASSERT_EQ(S_OK, input->CreateFeature(row.Put()));
        Variant v;
        v.Get()->vt = VT_I4;
        v.Get()->lVal = static_cast<std::int32_t>(100 + oid);
        row->put_Value(stopOid, *v);
        row->putref_Shape(NewPoint(0.0, 0.0).Get());
        ASSERT_EQ(S_OK, row->Store());
    }
    m_points =
        std::make_unique<RVDirectionPointsClass>(u"Direction Points With Ids", false, true, false);
    ASSERT_EQ(S_OK, Create(*m_points, false));
    m_sources.stops = input;
    // The index belongs to the input class, not to the output class with its own StopOID.
    m_sources.stopsIdField = stopOid;
    ItemPlan depart;
    depart.kind = kRouteItemDeparture;
    ASSERT_EQ(S_OK, Write({depart}));
    const std::vector<ReadRow> points = Points();
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(100.0 + stops[0]->GetObjectId(), points[0].Number(u"StopOID"));
}
// The whole route through the engine parameters' inputs and lookup: the classes bound by
// schemas of their flags, in load mode while the paths are written and out of it afterwards.
class DirectionFeaturesWriterTest : public DirectionFeaturesTest
{
  protected:
    // Passes the bare feature classes and the whole route, where Write passes the bound table
    // objects and one path. The path changed here is part of that route, so its new directions are
    // what gets written.
    HRESULT WriteRoute(const std::vector<ItemPlan>& items,
                       IRVDirectionsInputs* inputs,
                       IRVDirectionsLookup* lookup)
    {
        CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
        for (const ItemPlan& plan : items)
            directions->AddItem(MakeItem(plan));
        m_routePath->SetDirections(directions);
        return WriteDirectionFeatures(m_output, inputs, lookup, m_sources.facilitiesClassId,
                                      m_sources.incidentsClassId, m_points->BoundClass(),
                                      m_lines.BoundClass(), m_route.Get());
    }

    static bool InLoadMode(IFeatureClass* features)
    {
        ComPtr<IClassLoad> load = ComPtr<IFeatureClass>(features).As<IClassLoad>();
        // Starts as true, so a query that fails without setting it counts as still in load mode
        // and the callers' checks fail.
        VARIANT_BOOL on = VARIANT_TRUE;
        EXPECT_TRUE(load);
        EXPECT_EQ(S_OK, load->get_LoadOnlyMode(&on));
        return on != VARIANT_FALSE;
    }
};

TEST_F(DirectionFeaturesWriterTest, EveryPathIsWrittenAndTheLoadModeEnds)
{
    ItemPlan depart;
    depart.kind = kRouteItemDeparture;
    depart.maneuverCode = Code(tovuDMTDepart);
    depart.network = Place(0, 0.0, 2, 100.0, 1);
    const auto inputs = MakeObject<Inputs>(false, nullptr, -1);
    const auto lookup = MakeObject<Lookup>();
    ASSERT_EQ(S_OK, WriteRoute({depart}, inputs.Get(), lookup.Get()));
    EXPECT_FALSE(InLoadMode(m_points->BoundClass()));
    EXPECT_FALSE(InLoadMode(m_lines.BoundClass()));
    EXPECT_EQ(1u, Points().size());
    EXPECT_EQ(2u, Lines().size());
    EXPECT_EQ(E_UNEXPECTED,
              WriteDirectionFeatures(m_output, nullptr, lookup.Get(), 0, 0, m_points->BoundClass(),
                                     m_lines.BoundClass(), m_route.Get()));
    EXPECT_EQ(E_UNEXPECTED,
              WriteDirectionFeatures(m_output, inputs.Get(), lookup.Get(), 0, 0,
                                     m_points->BoundClass(), m_lines.BoundClass(), nullptr));
}

TEST_F(DirectionFeaturesWriterTest,
       AMissingCumulativeEntryEndsTheLoadModeKeepingTheErrorInformation)
{
    const std::int32_t index = m_run.pathCache->AddAttribute(-1, 1.0, CMyString(u"None"), true);
    m_geometry.measures = true;
    m_geometry.measureAttribute = index;
    ItemPlan item;
    item.network = Place(1, 0.0, 1, 100.0, 1);
    const auto inputs = MakeObject<Inputs>(false, nullptr, -1);
    const auto lookup = MakeObject<Lookup>();
    EXPECT_EQ(E_UNEXPECTED, WriteRoute({item}, inputs.Get(), lookup.Get()));
    // Taken before the load mode is queried, since further calls could replace the error
    // information. The text has to survive the writer's own clean-up, which ends the load mode
    // after the failure.
    const ErrorReport report = TakeErrorInfo();
    EXPECT_NE(std::u16string::npos, report.description.find(u"\"None\" has no value"));
    EXPECT_FALSE(InLoadMode(m_points->BoundClass()));
    EXPECT_FALSE(InLoadMode(m_lines.BoundClass()));
}

TEST_F(DirectionFeaturesWriterTest, ClosestFacilityStopsTakeTheLookupsValuesOfTheirRoute)
{
    // The first stop a facility, the second an incident.
    constexpr std::uint32_t kFacilities = 7;
    constexpr std::uint32_t kIncidents = 8;
    // Changed before WriteRoute, which hands both ids to the writer. A stop's input class id
    // decides which of the two lookup values it gets: 7 takes the first, 501, and 8 the second,
    // 502.
    m_sources.facilitiesClassId = kFacilities;
    m_sources.incidentsClassId = kIncidents;
    const auto stops = test::StopsOf(*m_routePath);
    stops[0]->SetInputClassId(kFacilities);
    stops[1]->SetInputClassId(kIncidents);
    m_points =
        std::make_unique<RVDirectionPointsClass>(u"Closest Facility Points", true, false, true);
    ASSERT_EQ(S_OK, Create(*m_points, false));
    ItemPlan depart;
    depart.kind = kRouteItemDeparture;
    ItemPlan arrive;
    arrive.kind = kRouteItemArrival;
    const auto inputs = MakeObject<Inputs>(true, nullptr, -1);
    const auto lookup = MakeObject<Lookup>();
    lookup->Add(static_cast<std::int32_t>(m_routePath->GetID()), 501, 502);
    ASSERT_EQ(S_OK, WriteRoute({depart, arrive}, inputs.Get(), lookup.Get()));
    std::vector<ReadRow> points = Points();
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(501.0, points[0].Number(u"StopID"));
    EXPECT_EQ(502.0, points[1].Number(u"StopID"));
    // A route the lookup does not hold keeps its stops' object ids.
    const auto other = MakeObject<Lookup>();
    // With the key one off, GetFirst and GetSecond answer S_FALSE for this route, and the writer
    // falls back to the stops.
    other->Add(static_cast<std::int32_t>(m_routePath->GetID()) + 1, 601, 602);
    ASSERT_EQ(S_OK, WriteRoute({depart, arrive}, inputs.Get(), other.Get()));
    points = Points();
    // The table still holds the two rows of the first write, so the new ones are 2 and 3.
    ASSERT_EQ(4u, points.size());
    EXPECT_EQ(stops[0]->GetObjectId(), points[2].Number(u"StopID"));
    EXPECT_EQ(stops[1]->GetObjectId(), points[3].Number(u"StopID"));
}
} // namespace
} // namespace rovadel::host::solvertest
