// The JSON feature sets of hand-made result trees over a host solve of two routes on an ASCII map,
// written through the host's JSON writers and parsed with nlohmann's parser (not ours, whose
// reader shares the writer's assumptions): the set headers under the options, the numbering
// across routes, stop members, arrival times, levels, lines and their points, and failures.

#include "engine/DirectionsJson.h"

#include "HandMadeResultTree.h"
#include "OutputRows.h"
#include "RouteGeometryFixture.h"
#include "engine/DirectionFeatures.h"
#include "generator/CRouteItemI.h"
#include "generator/DirStringTags.h"
#include "host/SerializationIds.h"
#include "host/XmlSerialization.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/win/Crt.h"
#include "support/route/PathContents.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using Json = nlohmann::ordered_json;
using com::BstrOwner;

// A failed creation is recorded with EXPECT because gtest's ASSERT macros need a void function.
// The caller then goes on with whatever the pointer holds, so a failure here can show up again
// further down in the test.
template <class I> ComPtr<I> CreateHostObject(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(S_OK, com::CreateRunningObject(clsid, object));
    return object;
}

// A writer that has had nothing written to it gives an empty text. The tests of refused writes
// rely on this when they compare both texts with u"".
std::u16string TextOf(IJSONWriter* writer)
{
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, writer->get_Text(&text));
    return TakeText(text);
}

// The names come in the order in which they stand in the text, because ordered_json keeps
// insertion order. Comparing the result with a list therefore checks order as well as presence. A
// member written twice is listed once, at its first place.
std::vector<std::string> MemberNames(const Json& object)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : object.items())
        names.push_back(name);
    return names;
}

// Names of the members of each feature's attributes, in order.
std::vector<std::string> AttributeNames(const Json& feature)
{
    return MemberNames(feature.at("attributes"));
}

// Solves two real routes and then swaps their directions for hand-made ones, so that stops, ids
// and geometry come from a solve while the items are chosen by the test. A test calls SetItems and
// SetOption first, then Write or WriteAndParse, and reads the results from the members. It may
// change m_json or the items and write again.
class DirectionsJsonTest : public RouteGeometryFixture
{
  protected:
    void SetUp() override
    {
        SolveTwoRoutes();
        Prepare();
        ASSERT_EQ(S_OK, ReadAll());
        ASSERT_EQ(2u, m_route->GetPathCount());
        StartGeometry();
        ComPtr<IGeometry> shape;
        // The shape of a junction is read just for its spatial reference, which is that of the
        // route's geometry.
        ASSERT_EQ(S_OK, ReadTraversalShape(m_geometry, kTraversalJunctions, 1, shape));
        ComPtr<ISpatialReference> reference;
        ASSERT_EQ(S_OK, shape->get_SpatialReference(reference.Put()));
        // Route and output share one reference object by default, so tests that do not deal with
        // projection get the route's own coordinates.
        m_json.routeSpatialReference = reference;
        m_json.outputSpatialReference = reference;
        m_json.geometry = &m_geometry;
        m_facilities = m_run.secondClassId;
        m_incidents = m_run.firstClassId;
        // Both routes start with directions that hold no items. A test that fills route 0 alone
        // thus gets no features from route 1, and its counts and ids stay simple.
        for (std::uint32_t i = 0; i < 2; ++i)
            SetItems(i, {});
    }

    // Builds new directions and puts them in place of the path's old ones, so a second call
    // replaces the items instead of adding to them. With the default of 0 for levels, the network
    // counts as one without levels.
    void SetItems(std::uint32_t path, const std::vector<ItemPlan>& items, std::uint32_t levels = 0)
    {
        CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
        directions->SetHasLevels(levels);
        for (const ItemPlan& item : items)
            directions->AddItem(MakeItem(item));
        PathOf(path)->SetDirections(directions);
    }

    // The property set is made on first use, so a test that sets nothing writes with null options.
    // Resetting m_json.options gives a clean start. An ASSERT that fails here leaves this helper
    // but not the test that called it.
    void SetOption(const char16_t* name, const VARIANT& value)
    {
        if (!m_json.options)
            m_json.options = CreateHostObject<IPropertySet>(ids::CLSID_PropertySet);
        ASSERT_EQ(S_OK, m_json.options->SetProperty(BstrOwner(name), value));
    }

    // Makes two fresh writers for each call, so one test can write many times without mixing
    // outputs. The texts are fetched whatever the result is, which lets the failure tests see how
    // far the writing got before it stopped.
    HRESULT Write()
    {
        m_pointsWriter = CreateHostObject<IJSONWriter>(ids::CLSID_JsonWriter);
        m_linesWriter = CreateHostObject<IJSONWriter>(ids::CLSID_JsonWriter);
        const HRESULT hr =
            WriteDirectionsJson(m_json, m_facilities, m_incidents, m_pointsWriter.Get(),
                                m_linesWriter.Get(), m_route.Get());
        m_pointsText = TextOf(m_pointsWriter.Get());
        m_linesText = TextOf(m_linesWriter.Get());
        return hr;
    }

    // Both sets written and parsed.
    void WriteAndParse()
    {
        // A failed ASSERT ends this helper while the calling test runs on, and m_points and
        // m_lines then still hold the sets of the write before.
        ASSERT_EQ(S_OK, Write());
        ASSERT_NO_THROW(m_points = Json::parse(crt::Utf16ToUtf8(m_pointsText)));
        ASSERT_NO_THROW(m_lines = Json::parse(crt::Utf16ToUtf8(m_linesText)));
    }

    // The reference points into m_points, whose content the next WriteAndParse replaces. Tests
    // that compare two writes copy the values they need into a Json first. The use of at() makes a
    // set without features throw.
    const Json& PointFeatures() const { return m_points.at("features"); }
    const Json& LineFeatures() const { return m_lines.at("features"); }

    // Kept between the writes of a test: an option or an output reference set for one write also
    // holds for the next until it is changed or reset.
    DirectionsJsonContext m_json;
    // The two input class ids given to the writer. They decide whether a stop is named by
    // FacilityID or IncidentID.
    std::uint32_t m_facilities = 0;
    std::uint32_t m_incidents = 0;
    ComPtr<IJSONWriter> m_pointsWriter;
    ComPtr<IJSONWriter> m_linesWriter;
    // The raw texts are kept beside the parsed sets because parsing hides a repeated member and
    // cannot take a text that ends halfway.
    std::u16string m_pointsText;
    std::u16string m_linesText;
    Json m_points;
    Json m_lines;
};

// VARIANT_TRUE is -1, not 1, so the C++ bool is mapped and not assigned directly. A VT_BOOL owns
// no memory, which is why the plain struct can be returned and dropped without VariantClear.
VARIANT BooleanValue(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Checks which header members appear and in what order. The line set states hasM as false in every
// case and gains hasZ when returnZ is true, while the point set has neither. An option set to
// false gives the same headers as an absent one.
TEST_F(DirectionsJsonTest, TheSetHeadersFollowTheOptions)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char16_t*, bool>> options;
        std::vector<std::string> points;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no options",
         {},
         {"geometryType", "fieldAliases", "spatialReference", "features"},
         {"geometryType", "fieldAliases", "hasM", "spatialReference", "features"}},
        {"SkipFieldAliases",
         {{u"SkipFieldAliases", true}},
         {"geometryType", "spatialReference", "features"},
         {"geometryType", "hasM", "spatialReference", "features"}},
        {"returnZ",
         {{u"returnZ", true}},
         {"geometryType", "fieldAliases", "spatialReference", "features"},
         {"geometryType", "fieldAliases", "hasM", "hasZ", "spatialReference", "features"}},
        {"both false",
         {{u"returnZ", false}, {u"SkipFieldAliases", false}},
         {"geometryType", "fieldAliases", "spatialReference", "features"},
         {"geometryType", "fieldAliases", "hasM", "spatialReference", "features"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the options of the case before. The first case sets none, so it runs with a null
        // property set.
        m_json.options.Reset();
        for (const auto& [name, value] : c.options)
            SetOption(name, BooleanValue(value));
        WriteAndParse();
        EXPECT_EQ(c.points, MemberNames(m_points));
        EXPECT_EQ(c.lines, MemberNames(m_lines));
        EXPECT_EQ("tovuGeometryPoint", m_points.at("geometryType"));
        EXPECT_EQ("tovuGeometryPolyline", m_lines.at("geometryType"));
        EXPECT_EQ(false, m_lines.at("hasM"));
        // Whether hasZ belongs there was settled by the comparison of names above; here its value
        // is checked where it is present.
        if (m_lines.contains("hasZ"))
        {
            EXPECT_EQ(true, m_lines.at("hasZ"));
        }
        // No routes with items: empty feature arrays.
        EXPECT_EQ(Json::array(), PointFeatures());
        EXPECT_EQ(Json::array(), LineFeatures());
    }
}

// Writes once with the output reference set to the route's own and once with none. Equal headers
// and an equal point show that the missing output falls back to the route's reference and that
// nothing is projected.
TEST_F(DirectionsJsonTest, WithoutAnOutputReferenceTheSetsNameTheRoutesReference)
{
    ItemPlan item;
    // The place runs from element 0 at 0 percent to element 0 at 100 percent, so the item covers
    // the whole first element. The last argument is the element at which an item's line is split.
    // Here it equals the first element, which gives one segment and no maneuver segment.
    item.network = Place(0, 0.0, 0, 100.0, 0);
    SetItems(0, {item});
    WriteAndParse();
    // A copy, since the second write replaces m_points.
    const Json expected = m_points.at("spatialReference");
    ASSERT_TRUE(expected.is_object());
    const Json point = PointFeatures().at(0).at("geometry");
    m_json.outputSpatialReference.Reset();
    WriteAndParse();
    EXPECT_EQ(expected, m_points.at("spatialReference"));
    EXPECT_EQ(expected, m_lines.at("spatialReference"));
    EXPECT_EQ(point, PointFeatures().at(0).at("geometry"));
}

TEST_F(DirectionsJsonTest, GeometriesOfTheOutputsSystemStayAsTheyAreAndOthersAreProjected)
{
    ItemPlan item;
    item.network = Place(0, 0.0, 0, 100.0, 0);
    SetItems(0, {item});
    WriteAndParse();
    const Json point = PointFeatures().at(0).at("geometry");
    const Json line = m_lines.at("features").at(0).at("geometry");
    const Json header = m_points.at("spatialReference");
    // Another object of the route's system (EPSG:3857), then a system of degrees, then the
    // first again: each write answers for the output it is given.
    ComPtr<ISpatialReference> same;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(3857, same.Put()));
    // The two references must be different objects, or the equal geometries below would not show
    // that systems are compared by what they are and not by pointer.
    ASSERT_NE(same.Get(), m_json.routeSpatialReference.Get());
    ComPtr<ISpatialReference> degrees;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(4326, degrees.Put()));
    m_json.outputSpatialReference = same;
    WriteAndParse();
    EXPECT_EQ(point, PointFeatures().at(0).at("geometry"));
    EXPECT_EQ(line, m_lines.at("features").at(0).at("geometry"));
    EXPECT_EQ(header, m_points.at("spatialReference"));
    m_json.outputSpatialReference = degrees;
    WriteAndParse();
    const Json projected = PointFeatures().at(0).at("geometry");
    EXPECT_NE(point, projected);
    // Degrees stay within 180 for x and 90 for y, whichever place the map stands for, so the test
    // needs no exact projected coordinates.
    EXPECT_LE(std::abs(projected.at("x").get<double>()), 180.0);
    EXPECT_LE(std::abs(projected.at("y").get<double>()), 90.0);
    const Json projectedLine = m_lines.at("features").at(0).at("geometry");
    EXPECT_NE(line, projectedLine);
    // Going back after a projected write would show a shape that had been projected in place or
    // carried over from the write before.
    m_json.outputSpatialReference = same;
    WriteAndParse();
    EXPECT_EQ(point, PointFeatures().at(0).at("geometry"));
    EXPECT_EQ(line, m_lines.at("features").at(0).at("geometry"));
}

// The point aliases are a common start, then either StopID or the pair FacilityID and IncidentID,
// then a common end. SetUp leaves both routes without items, so the lists are seen to come out
// without a single feature.
TEST_F(DirectionsJsonTest, TheFieldAliasesAreTheFixedLists)
{
    const std::vector<std::string> before = {"ObjectID", "RouteID", "Sequence"};
    const std::vector<std::string> after = {"DirectionPointType",
                                            "DisplayText",
                                            "ShortVoiceInstruction",
                                            "Azimuth",
                                            "ArrivalTime",
                                            "ArrivalUTCOffset",
                                            "Name",
                                            "ExitName",
                                            "AlternateName",
                                            "BranchName",
                                            "TowardName",
                                            "Level"};
    for (const bool closestFacility : {false, true})
    {
        SCOPED_TRACE(closestFacility);
        m_json.closestFacility = closestFacility;
        WriteAndParse();
        std::vector<std::string> expected = before;
        if (closestFacility)
            expected.insert(expected.end(), {"FacilityID", "IncidentID"});
        else
            expected.push_back("StopID");
        expected.insert(expected.end(), after.begin(), after.end());
        const Json& aliases = m_points.at("fieldAliases");
        EXPECT_EQ(expected, MemberNames(aliases));
        EXPECT_EQ("Arrival Time: Offset from UTC in Minutes", aliases.at("ArrivalUTCOffset"));
        EXPECT_EQ("Signpost Toward Name", aliases.at("TowardName"));
        EXPECT_EQ(closestFacility ? "Facility ID" : "Stop ID",
                  aliases.at(closestFacility ? "FacilityID" : "StopID"));
    }
    // These are the line aliases of the last write in the loop, the one with closestFacility set
    // to true.
    const Json& lines = m_lines.at("fieldAliases");
    EXPECT_EQ(
        (std::vector<std::string>{"ObjectID", "RouteID", "DirectionPointID", "DirectionLineType",
                                  "FromLevel", "ToLevel", "Shape_Length"}),
        MemberNames(lines));
    EXPECT_EQ("Direction Point ID", lines.at("DirectionPointID"));
}

// The text "maybe" has no boolean meaning, so the conversion answers DISP_E_TYPEMISMATCH. Two
// empty texts show that both options are read before the first header member goes out to either
// writer.
TEST_F(DirectionsJsonTest, AnOptionWithoutBooleanValueIsRefusedBeforeAnythingIsWritten)
{
    for (const char16_t* name : {u"returnZ", u"SkipFieldAliases"})
    {
        SCOPED_TRACE(crt::Utf16ToUtf8(name));
        m_json.options.Reset();
        Variant maybe;
        maybe.Get()->vt = VT_BSTR;
        maybe.Get()->bstrVal = SysAllocString(u"maybe");
        SetOption(name, *maybe);
        EXPECT_EQ(DISP_E_TYPEMISMATCH, Write());
        EXPECT_EQ(u"", m_pointsText);
        EXPECT_EQ(u"", m_linesText);
    }
    // A text that converts is taken.
    m_json.options.Reset();
    Variant yes;
    yes.Get()->vt = VT_BSTR;
    yes.Get()->bstrVal = SysAllocString(u"true");
    SetOption(u"SkipFieldAliases", *yes);
    WriteAndParse();
    // The missing aliases show that the text "true" was really converted to true and not just let
    // through.
    EXPECT_FALSE(m_points.contains("fieldAliases"));
}

// Route 0 gives the departure, its event, the point of the item without a place, and the arrival,
// which makes ids 1 to 4. Route 1 gives the departure, its event and the arrival, ids 5 to 7, with
// its sequence starting at 1 again.
TEST_F(DirectionsJsonTest, ObjectIdsRunAcrossRoutesAndSequencesRestartPerRoute)
{
    ItemPlan depart;
    depart.kind = kRouteItemDeparture;
    depart.maneuverCode = Code(tovuDMTDepart);
    depart.network = Place(0, 0.0, 0, 100.0, 0);
    depart.events = {EventAt(0, 0.5)};
    ItemPlan silent;
    // An item that is no maneuver gives neither a point nor a line, even though it has a place on
    // the network.
    silent.maneuver = false;
    silent.network = Place(0, 0.0, 0, 100.0, 0);
    ItemPlan eventsWithoutPlace;
    // Events need their item's place to become points. This item has none, so its two events
    // vanish, while the item itself still gives a point with a geometry.
    eventsWithoutPlace.events = {EventAt(0, 0.5), EventAt(0, 0.75)};
    ItemPlan arrive;
    arrive.kind = kRouteItemArrival;
    arrive.maneuverCode = Code(tovuDMTStop);
    arrive.network = Place(0, 50.0, 0, 100.0, 0);
    SetItems(0, {depart, silent, eventsWithoutPlace, arrive});
    SetItems(1, {depart, arrive});
    WriteAndParse();
    const Json& points = PointFeatures();
    ASSERT_EQ(7u, points.size());
    struct Expected
    {
        std::uint32_t path;
        std::int32_t sequence;
        std::int32_t type;
    };
    const Expected expected[] = {
        {0, 1, tovuDPTDepart}, {0, 2, tovuDPTGeneralEvent}, {0, 3, tovuDPTStraight},
        {0, 4, tovuDPTArrive}, {1, 1, tovuDPTDepart},       {1, 2, tovuDPTGeneralEvent},
        {1, 3, tovuDPTArrive},
    };
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Json& a = points[i].at("attributes");
        // ObjectID counts from 1 and the array from 0, hence i + 1.
        EXPECT_EQ(i + 1, a.at("ObjectID"));
        EXPECT_EQ(PathOf(expected[i].path)->GetID(), a.at("RouteID"));
        EXPECT_EQ(expected[i].sequence, a.at("Sequence"));
        EXPECT_EQ(expected[i].type, a.at("DirectionPointType"));
        EXPECT_FALSE(points[i].contains("hasM"));
        EXPECT_TRUE(points[i].at("geometry").contains("x"));
    }
    EXPECT_EQ((std::vector<std::string>{"ObjectID", "RouteID", "Sequence", "Name", "StopID",
                                        "DirectionPointType", "Azimuth"}),
              AttributeNames(points[0]));
    EXPECT_EQ((std::vector<std::string>{"attributes", "geometry"}), MemberNames(points[0]));
    // Lines: the depart item and the arrival of each route, naming their points; the silent item
    // and the item without place give none.
    const Json& lines = LineFeatures();
    ASSERT_EQ(4u, lines.size());
    // Object ids of the points that the lines belong to. Ids 2 and 6 are event points and 3 is the
    // item without a place, so no line names them. The ids go on across the routes, as the points'
    // own ids do.
    const std::int32_t pointIds[] = {1, 4, 5, 7};
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Json& a = lines[i].at("attributes");
        EXPECT_EQ(i + 1, a.at("ObjectID"));
        EXPECT_EQ(pointIds[i], a.at("DirectionPointID"));
        EXPECT_EQ(tovuDLTSegment, a.at("DirectionLineType"));
        // The departure covers a whole element and the arrival half of one, yet both give 11.0 and
        // 1.5. The length and the time come from the hand-made item and are not measured on the
        // line's geometry.
        EXPECT_EQ(11.0, a.at("Meters"));
        EXPECT_EQ(1.5, a.at("Minutes"));
        EXPECT_TRUE(lines[i].at("geometry").contains("paths"));
    }
    EXPECT_EQ((std::vector<std::string>{"ObjectID", "RouteID", "DirectionPointID",
                                        "DirectionLineType", "Meters", "Minutes"}),
              AttributeNames(lines[0]));
}

// A null name is compared as the empty text.
std::string StopName(CDirStopI& stop)
{
    const char16_t* name = stop.GetName();
    return crt::Utf16ToUtf8(name != nullptr ? name : u"");
}

// A departure and an arrival carry the name and id of a stop; the turn between them carries
// neither. The second half then changes class ids to see which id member the writer picks.
TEST_F(DirectionsJsonTest, StopMembersFollowTheItemKindAndTheStopsInputClass)
{
    ItemPlan depart;
    depart.kind = kRouteItemDeparture;
    ItemPlan turn;
    turn.kind = 1;
    ItemPlan arrive;
    arrive.kind = kRouteItemArrival;
    SetItems(0, {depart, turn, arrive});
    const auto stops = test::StopsOf(*PathOf(0));
    ASSERT_EQ(2u, stops.size());
    WriteAndParse();
    const Json& points = PointFeatures();
    ASSERT_EQ(3u, points.size());
    // The departure at its stop index, the arrival at the one after it.
    for (const auto& [index, stop] : {std::pair{0, 0}, std::pair{2, 1}})
    {
        SCOPED_TRACE(index);
        const Json& a = points[index].at("attributes");
        EXPECT_EQ(StopName(*stops[stop]), a.at("Name"));
        EXPECT_EQ(stops[stop]->GetObjectId(), a.at("StopID"));
        EXPECT_FALSE(a.contains("FacilityID"));
    }
    EXPECT_EQ((std::vector<std::string>{"ObjectID", "RouteID", "Sequence", "DirectionPointType",
                                        "Azimuth"}),
              AttributeNames(points[1]));
    // Closest facility: a facility, an incident, and a stop of neither class (its name only).
    m_facilities = 7;
    m_incidents = 8;
    for (const auto& [facility, incident, member] :
         {std::tuple{7u, 8u, "FacilityID"}, std::tuple{8u, 7u, "IncidentID"},
          std::tuple{9u, 9u, ""}})
    {
        SCOPED_TRACE(member);
        stops[0]->SetInputClassId(facility);
        stops[1]->SetInputClassId(incident);
        WriteAndParse();
        const Json& a = PointFeatures()[0].at("attributes");
        EXPECT_EQ(StopName(*stops[0]), a.at("Name"));
        EXPECT_FALSE(a.contains("StopID"));
        EXPECT_EQ(std::string(member) == "FacilityID", a.contains("FacilityID"));
        EXPECT_EQ(std::string(member) == "IncidentID", a.contains("IncidentID"));
        // In the third round the member name is empty, so it is not found and there is no id to
        // compare.
        if (a.contains(member))
        {
            EXPECT_EQ(stops[0]->GetObjectId(), a.at(member));
        }
    }
}

// The points themselves are still written; just the stop members are left out when the index leads
// past the path's two stops.
TEST_F(DirectionsJsonTest, AStopIndexPastThePathsStopsWritesNoStopMembers)
{
    ItemPlan pastArrival;
    pastArrival.kind = kRouteItemArrival;
    // An arrival names the stop after its index, so 1 leads to stop 2, while the path has stops 0
    // and 1. The departure below uses its index as it is and reaches the same missing stop with 2.
    pastArrival.stopIndex = 1;
    ItemPlan pastDeparture;
    pastDeparture.kind = kRouteItemDeparture;
    pastDeparture.stopIndex = 2;
    ItemPlan wrapping;
    wrapping.kind = kRouteItemArrival;
    // The largest 32-bit value plus one wraps to 0. A bare addition would then name the first
    // stop, so this item catches a range check made after the sum.
    wrapping.stopIndex = std::numeric_limits<std::uint32_t>::max();
    SetItems(0, {pastArrival, pastDeparture, wrapping});
    WriteAndParse();
    const Json& points = PointFeatures();
    ASSERT_EQ(3u, points.size());
    for (const Json& point : points)
    {
        const Json& a = point.at("attributes");
        EXPECT_FALSE(a.contains("Name")) << a.dump();
        EXPECT_FALSE(a.contains("StopID")) << a.dump();
    }
}

// Times are day numbers in local time, and the offset is a fraction of a day. UTC is the local
// time minus the offset, so 45000.5 with an offset of -0.25 is 45000.75, or 19431.75 days after
// 1970-01-01, which makes 1678903200000 milliseconds.
TEST_F(DirectionsJsonTest, ArrivalTimeIsUtcMillisecondsAndTheOffsetWholeMinutesTowardZero)
{
    struct Case
    {
        const char* name;
        bool timed;
        bool hasOffset;
        double offset;
        double minutes;
    };
    // 0.0104 days are 14.976 minutes and must give 14. The same offset with a minus sign must give
    // -14, where rounding down would give -15. A time without an offset is written with an offset
    // of 0, and an item without a time gets neither member.
    const Case cases[] = {
        {"-0.25 days", true, true, -0.25, -360.0},    {"0.0104 days", true, true, 0.0104, 14.0},
        {"-0.0104 days", true, true, -0.0104, -14.0}, {"no offset", true, false, 0.0, 0.0},
        {"no time", false, false, 0.0, 0.0},
    };
    constexpr double kStart = 45000.5;
    std::vector<ItemPlan> items;
    for (const Case& c : cases)
    {
        ItemPlan item;
        // The item needs a place, or its event would give no point.
        item.network = Place(0, 0.0, 0, 100.0, 0);
        if (c.timed)
            item.times.startTime = CMyDateTime(kStart);
        if (c.hasOffset)
            item.times.startUTCOffset = CMyDateTime(c.offset);
        SDirSubItemValues event = EventAt(0, 0.5);
        // The event comes 0.01 days, or 864 seconds, after the item's start, so a point that took
        // the other's time would be noticed.
        if (c.timed)
            event.arrivalTime = CMyDateTime(kStart + 0.01);
        if (c.hasOffset)
            event.arrivalUTCOffset = CMyDateTime(c.offset);
        item.events = {event};
        items.push_back(item);
    }
    SetItems(0, items);
    WriteAndParse();
    const Json& points = PointFeatures();
    ASSERT_EQ(2 * std::size(cases), points.size());
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case gives two points in a row: the item's at the even index and its event's at the
        // odd one.
        for (const std::size_t k : {2 * i, 2 * i + 1})
        {
            const Json& a = points[k].at("attributes");
            if (!c.timed)
            {
                EXPECT_FALSE(a.contains("ArrivalTime"));
                EXPECT_FALSE(a.contains("ArrivalUTCOffset"));
                continue;
            }
            const double start = kStart + (k % 2 == 0 ? 0.0 : 0.01);
            // Milliseconds since 1970-01-01 (day 25569) of the UTC time.
            EXPECT_NEAR((start - c.offset - 25569.0) * 86400000.0,
                        a.at("ArrivalTime").get<double>(), 1.0);
            EXPECT_EQ(c.minutes, a.at("ArrivalUTCOffset"));
        }
    }
}

// Each text goes to the member that its tag stands for. The depart and general texts share
// DisplayText, the street name becomes Name and the cross street IntersectingName. The length text
// and the text with tag 21 have no member and are dropped.
TEST_F(DirectionsJsonTest, TextsAndTheAzimuthGoToTheirMembers)
{
    ItemPlan item;
    item.azimuth = 87.456;
    item.texts = {{kStringTagDepart, u"Start at Stop 1"}, {kStringTagLength, u"0.1 mi"},
                  {kStringTagStreetName, u"Main"},        {kStringTagToward, u"Side"},
                  {kStringTagCrossStreet, u"Cross"},      {21, u"Beyond"},
                  {kStringTagGeneral, u"Go east"}};
    // This maneuver code has no point type of its own here, so the point is written as
    // tovuDPTUnknown.
    item.maneuverCode = Code(tovuDMTHighwayExit);
    SetItems(0, {item});
    WriteAndParse();
    const Json& a = PointFeatures().at(0).at("attributes");
    EXPECT_EQ((std::vector<std::string>{"ObjectID", "RouteID", "Sequence", "DirectionPointType",
                                        "DisplayText", "Name", "TowardName", "IntersectingName",
                                        "Azimuth"}),
              AttributeNames(PointFeatures().at(0)));
    EXPECT_EQ(tovuDPTUnknown, a.at("DirectionPointType"));
    // The azimuth is written with two decimals: 87.456 becomes 87.46.
    EXPECT_EQ(87.46, a.at("Azimuth"));
    EXPECT_EQ("Main", a.at("Name"));
    EXPECT_EQ("Cross", a.at("IntersectingName"));
    // Both general texts are written, in text order: a parser keeps the later, as the table does.
    EXPECT_EQ("Go east", a.at("DisplayText"));
    // The raw text is searched because the parsed set shows just the later DisplayText. The second
    // search starts at the first hit, which also proves the order of the two.
    const std::size_t first = m_pointsText.find(u"\"DisplayText\":\"Start at Stop 1\"");
    EXPECT_NE(std::u16string::npos, first) << crt::Utf16ToUtf8(m_pointsText);
    EXPECT_NE(std::u16string::npos, m_pointsText.find(u"\"DisplayText\":\"Go east\"", first));
    EXPECT_EQ(std::u16string::npos, m_pointsText.find(u"0.1 mi"));
    EXPECT_EQ(std::u16string::npos, m_pointsText.find(u"Beyond"));
}

// Level is written if the directions have levels and the item knows its start level. The first
// item fails the second condition in both rounds, and the round with levels 0 fails the first
// condition for both items.
TEST_F(DirectionsJsonTest, AnItemWithoutAStartLevelOnANetworkWithLevelsHasNoLevelMember)
{
    ItemPlan unknown;
    unknown.network = Place(0, 0.0, 2, 100.0, 1);
    unknown.events = {EventAt(0, 0.5)};
    ItemPlan known;
    known.network = Place(0, 0.0, 2, 100.0, 1);
    known.network->hasStartLevel = 1;
    known.network->startLevel = 3;
    known.network->hasEndLevel = 1;
    known.network->endLevel = -2;
    known.events = {EventAt(0, 0.5)};
    for (const std::uint32_t levels : {1u, 0u})
    {
        SCOPED_TRACE(levels);
        SetItems(0, {unknown, known}, levels);
        WriteAndParse();
        const Json& points = PointFeatures();
        ASSERT_EQ(4u, points.size());
        EXPECT_FALSE(points[0].at("attributes").contains("Level"));
        EXPECT_FALSE(points[1].at("attributes").contains("Level"));
        // Points 2 and 3 are the known item's own point and its event's. Both carry the item's
        // start level 3.
        for (const std::size_t k : {2u, 3u})
        {
            const Json& a = points[k].at("attributes");
            EXPECT_EQ(levels != 0, a.contains("Level"));
            if (levels != 0)
            {
                EXPECT_EQ(3, a.at("Level"));
            }
        }
        // Lines: maneuver segment and segment of each item; levels only where known.
        const Json& lines = LineFeatures();
        ASSERT_EQ(4u, lines.size());
        for (const std::size_t k : {0u, 1u})
        {
            EXPECT_FALSE(lines[k].at("attributes").contains("FromLevel"));
            EXPECT_FALSE(lines[k].at("attributes").contains("ToLevel"));
        }
        // The start level belongs to the maneuver segment's beginning and the end level to the
        // segment's end. No level is known where the two meet, so the first has no ToLevel and the
        // second no FromLevel.
        const Json& maneuver = lines[2].at("attributes");
        const Json& segment = lines[3].at("attributes");
        EXPECT_EQ(tovuDLTManeuverSegment, maneuver.at("DirectionLineType"));
        EXPECT_EQ(levels != 0, maneuver.contains("FromLevel"));
        EXPECT_FALSE(maneuver.contains("ToLevel"));
        EXPECT_FALSE(segment.contains("FromLevel"));
        EXPECT_EQ(levels != 0, segment.contains("ToLevel"));
        if (levels != 0)
        {
            EXPECT_EQ(3, maneuver.at("FromLevel"));
            EXPECT_EQ(-2, segment.at("ToLevel"));
        }
    }
}

// The last argument of Place divides an item's line: elements before it form the maneuver segment,
// the rest the segment. The first item spans 0 to 2 and splits at 1, giving both. The second lies
// on element 1 with its split at 2, so just the maneuver segment is left. The third starts at its
// split and gives just the segment.
TEST_F(DirectionsJsonTest, LinesSplitAtTheMiddleElementTakeTheNextObjectIds)
{
    ItemPlan both;
    both.network = Place(0, 0.0, 2, 100.0, 1);
    both.events = {EventAt(1, 0.5), EventAt(2, 0.5)};
    ItemPlan maneuverOnly;
    maneuverOnly.network = Place(1, 30.0, 1, 70.0, 2);
    ItemPlan segmentOnly;
    segmentOnly.network = Place(1, 0.0, 2, 50.0, 1);
    SetItems(0, {both, maneuverOnly, segmentOnly});
    WriteAndParse();
    const Json& lines = LineFeatures();
    ASSERT_EQ(4u, lines.size());
    struct Expected
    {
        std::int32_t pointId;
        std::int32_t type;
        double meters;
        double minutes;
    };
    // The first item's point is 1, its events 2 and 3.
    const Expected expected[] = {
        {1, tovuDLTManeuverSegment, 22.0, 2.5},
        {1, tovuDLTSegment, 11.0, 1.5},
        {4, tovuDLTManeuverSegment, 22.0, 2.5},
        {5, tovuDLTSegment, 11.0, 1.5},
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Json& a = lines[i].at("attributes");
        EXPECT_EQ(i + 1, a.at("ObjectID"));
        EXPECT_EQ(PathOf(0)->GetID(), a.at("RouteID"));
        EXPECT_EQ(expected[i].pointId, a.at("DirectionPointID"));
        EXPECT_EQ(expected[i].type, a.at("DirectionLineType"));
        EXPECT_EQ(expected[i].meters, a.at("Meters"));
        EXPECT_EQ(expected[i].minutes, a.at("Minutes"));
    }
    // The maneuver segment of the second item: 0.3 to 0.7 along b-c.
    const Json& path = lines[2].at("geometry").at("paths").at(0);
    // Exactly two points: the piece of b-c is straight and cut at both ends, with no vertex
    // between.
    ASSERT_EQ(2u, path.size());
    const auto from = Between('b', 'c', 0.3, 0.0);
    const auto to = Between('b', 'c', 0.7, 0.0);
    EXPECT_NEAR(from.first, path[0][0].get<double>(), kCentimetre);
    EXPECT_NEAR(from.second, path[0][1].get<double>(), kCentimetre);
    EXPECT_NEAR(to.first, path[1][0].get<double>(), kCentimetre);
    EXPECT_NEAR(to.second, path[1][1].get<double>(), kCentimetre);
}

// First the answers to null arguments, each with the other arguments valid, then a failure in the
// middle of the lines. That one shows that the point set is written in full before the line set
// starts.
TEST_F(DirectionsJsonTest, FailuresAreAnsweredAndKeepWhatWasWritten)
{
    // A null writer or converter for a route.
    std::uint32_t id = 0;
    std::uint32_t pointId = 0;
    ComPtr<IJSONWriter2> writer = CreateHostObject<IJSONWriter2>(ids::CLSID_JsonWriter);
    ComPtr<IJSONConverterGeometry> converter =
        CreateHostObject<IJSONConverterGeometry>(ids::CLSID_JsonConverter);
    EXPECT_EQ(E_UNEXPECTED,
              WriteRoutePointFeatures(m_json, nullptr, 0, 0, writer.Get(), *PathOf(0), id));
    EXPECT_EQ(E_UNEXPECTED,
              WriteRoutePointFeatures(m_json, converter.Get(), 0, 0, nullptr, *PathOf(0), id));
    EXPECT_EQ(E_UNEXPECTED,
              WriteRouteLineFeatures(m_json, nullptr, writer.Get(), *PathOf(0), id, pointId));
    EXPECT_EQ(E_UNEXPECTED,
              WriteDirectionsJson(m_json, 0, 0, nullptr, writer.Get(), m_route.Get()));
    EXPECT_EQ(E_UNEXPECTED, WriteDirectionsJson(m_json, 0, 0, writer.Get(), writer.Get(), nullptr));
    // An item on an element the path lacks: the points are written, the lines end there.
    ItemPlan good;
    good.network = Place(0, 0.0, 0, 100.0, 0);
    ItemPlan beyond;
    // Element 9 lies past the end of the path, so the item's line cannot be built and the write
    // answers E_INVALIDARG.
    beyond.network = Place(0, 0.0, 9, 100.0, 0);
    SetItems(0, {good, beyond});
    EXPECT_EQ(E_INVALIDARG, Write());
    Json points;
    ASSERT_NO_THROW(points = Json::parse(crt::Utf16ToUtf8(m_pointsText)));
    EXPECT_EQ(2u, points.at("features").size());
    // The line text is searched and not parsed, since the writing stopped inside the set. The
    // first item's line is there and the second one's is not.
    EXPECT_NE(std::u16string::npos, m_linesText.find(u"\"DirectionPointID\":1"));
    EXPECT_EQ(std::u16string::npos, m_linesText.find(u"\"DirectionPointID\":2"));
}

// Restores the host's JSON classes after a test took one out or replaced it.
class RestoredJsonClasses
{
  public:
    // Runs even if an ASSERT leaves the test early, so later tests find the usual classes again.
    // The result of unregistering is ignored because the converter may already be gone; the call
    // is needed when a test has put its own creator in place.
    ~RestoredJsonClasses()
    {
        com::UnregisterClass(ids::CLSID_JsonConverter);
        EXPECT_EQ(S_OK, RegisterSerializationClasses());
    }
};

TEST_F(DirectionsJsonTest, AConverterThatCannotBeCreatedIsAnsweredWithBothWritersEmpty)
{
    ItemPlan depart;
    depart.network = Place(0, 0.0, 0, 100.0, 0);
    SetItems(0, {depart});
    // Declared before the class is taken out, so every way out of the test from here on restores
    // it.
    RestoredJsonClasses restore;
    ASSERT_EQ(S_OK, com::UnregisterClass(ids::CLSID_JsonConverter));
    // The two writers are still created, as just the converter's class is missing. Their empty
    // texts show that the converter is made before anything is written.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, Write());
    EXPECT_EQ(u"", m_pointsText);
    EXPECT_EQ(u"", m_linesText);
    // A converter without its geometry face.
    ASSERT_EQ(S_OK, com::RegisterClassCreator(ids::CLSID_JsonConverter, u"",
                                              [](IUnknown*, REFIID riid, void** ppv) {
                                                  // The creator hands out a property set under the
                                                  // converter's class id. It is a working object, but
                                                  // it lacks the converter's interfaces, so the
                                                  // request ends in E_NOINTERFACE. QueryInterface
                                                  // takes its own reference for the caller, so the
                                                  // temporary pointer may go at the end of the
                                                  // statement.
                                                  return CreateHostObject<IPropertySet>(
                                                             ids::CLSID_PropertySet)
                                                      ->QueryInterface(riid, ppv);
                                              }));
    EXPECT_EQ(E_NOINTERFACE, Write());
    EXPECT_EQ(u"", m_pointsText);
    EXPECT_EQ(u"", m_linesText);
}
} // namespace
} // namespace rovadel::host::solvertest
