/*
 * Runs the OSM importer on small extracts and on a real street sample, and checks the network
 * description it builds, the counters it fills and the dataset it writes. Some tests stay in
 * memory: BuildOsmNetwork returns the description, and the lookup helpers read its rows by class
 * and field name. The others go through ImportOsmNetwork, which writes a geopackage; those on
 * edges and turns open it again as a network dataset. Streets are addressed by object id, one more
 * than the row's index, and the signpost and turn rows use the same ids. The street sample is also
 * held against a count made from its raw ways by node ids, apart from the importer.
 */
#include "host/import/OsmImport.h"

#include "host/DirectionsSettings.h"
#include "host/geometry/Point.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "host/network/NetworkStore.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"
#include "support/platform/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/gzip_compression.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/io/xml_output.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>
#include <set>
#include <unordered_map>

namespace rovadel::host::osm
{
namespace
{
const std::string kData = ROVADEL_HOST_TEST_DATA;
// Must stay below kData: globals of one source file are initialized from top to bottom, so the
// other order would read an unconstructed string.
const std::string kSmall = kData + "/small.osm";
const std::string kWestOakland = ROVADEL_WEST_OAKLAND;

// The reference points into the network passed in, so that must be a named object that outlives
// it, not the temporary returned by an import. A missing class throws, which ends the test as
// failed instead of handing back an empty class.
const ClassDescription& ClassNamed(const NetworkDescription& network, std::u16string_view name)
{
    for (const ClassDescription& c : network.classes)
        if (c.name == name)
            return c;
    throw std::runtime_error("no class " + crt::Utf16ToUtf8(name));
}

const FieldValue& Value(const ClassRow& row, std::u16string_view field)
{
    // Static so that a reference to it can be returned. A field the row does not have therefore
    // reads as a default-constructed value instead of failing here.
    static const FieldValue none;
    for (const auto& [name, value] : row.values)
        if (name == field)
            return value;
    return none;
}

// A field that is absent or holds something other than text reads as an empty string, so an
// expected "" cannot tell those cases from an empty name.
std::string Text(const ClassRow& row, std::u16string_view field)
{
    const FieldValue& v = Value(row, field);
    return std::holds_alternative<std::u16string>(v) ? crt::Utf16ToUtf8(std::get<std::u16string>(v))
                                                     : std::string();
}

// Converts nothing: a value stored as another type makes std::get throw std::bad_variant_access,
// so the test also fails when the importer changes a field's type.
std::int32_t Int(const ClassRow& row, std::u16string_view field)
{
    return std::get<std::int32_t>(Value(row, field));
}

// Strict like Int: a whole number stored as an integer is not accepted as a double.
double Double(const ClassRow& row, std::u16string_view field)
{
    return std::get<double>(Value(row, field));
}

// Leaves the options at their defaults, so no spatial reference is asked for and the importer
// picks the UTM zone itself.
NetworkDescription ImportSmall(ImportSummary& summary)
{
    return BuildOsmNetwork(kSmall, {}, summary);
}

TEST(OsmImport, SmallExtractSummaryCountsWhatWasMadeAndSkipped)
{
    ImportSummary s;
    ImportSmall(s);
    EXPECT_EQ(s.roadWays, 12);
    EXPECT_EQ(s.edges, 14);
    EXPECT_EQ(s.namedEdges, 10);
    // Edges 3, 4, 5, 6, 8 and 13 in the table of the next test: TF counts as one-way just as FT
    // does.
    EXPECT_EQ(s.oneWayEdges, 6);
    EXPECT_EQ(s.walkwayEdges, 2);
    EXPECT_EQ(s.signposts, 1);
    EXPECT_EQ(s.restrictions, 2);
    EXPECT_EQ(s.turns, 2);
    EXPECT_EQ(s.missingNodeRefs, 2);
    EXPECT_EQ(s.unusableWays, 1);
    EXPECT_EQ(s.unusableRestrictions, 1);
    EXPECT_EQ(s.spatialReference, "EPSG:32632"); // UTM zone 32 north at 10 degrees east
}

TEST(OsmImport, WaysSplitAtSharedNodesWithTheirValues)
{
    ImportSummary s;
    const NetworkDescription network = ImportSmall(s);
    const ClassDescription& streets = ClassNamed(network, kStreetsClass);
    // Has to stop the test on failure, because the rows below are indexed without a further check.
    ASSERT_EQ(streets.rows.size(), 14u);
    struct Expected
    {
        // One-based: edge 3 is streets.rows[2]. Inserting or reordering a way in the extract
        // shifts these ids, here and in the signpost and turn tests.
        std::size_t oid;
        const char* name;
        const char* oneWay;
        std::int32_t roadClass;
        std::size_t points;
    };
    // Edges 10 and 14 have no line here. They are covered by the row count above, and 14 also by
    // the turn test.
    const Expected expected[] = {
        {1, "Main Street", "B", kRoadClassLocal, 2},
        {2, "Main Street", "B", kRoadClassLocal, 2},
        {3, "First Avenue", "FT", kRoadClassMajorRoad, 3}, // not split at a node of its own
        {4, "Autobahn", "FT", kRoadClassHighway, 3},       // split where the ramp leaves
        {5, "Autobahn", "FT", kRoadClassHighway, 2},
        {6, "", "FT", kRoadClassRamp, 2},
        {7, "", "B", kRoadClassWalkway, 2},
        {8, "Side Street", "TF", kRoadClassLocal, 2},
        {9, "", "B", kRoadClassStairs, 2},
        {11, "Gap Lane", "B", kRoadClassLocal, 2}, // the way is cut where its node is missing
        {12, "Gap Lane", "B", kRoadClassLocal, 2},
        {13, "Circle", "FT", kRoadClassRoundabout, 4},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.oid);
        const ClassRow& row = streets.rows[e.oid - 1];
        EXPECT_EQ(Text(row, kNameField), e.name);
        EXPECT_EQ(Text(row, kOneWayField), e.oneWay);
        EXPECT_EQ(Int(row, kRoadClassField), e.roadClass);
        ASSERT_EQ(row.parts.size(), 1u);
        EXPECT_EQ(row.parts[0].size(), e.points);
    }
    // Ref as the alternate name, split into a shield.
    EXPECT_EQ(Text(streets.rows[2], kRefField), "B 27");
    // The ref is split at its space: "B 27" gives the type "B" and the number "27".
    EXPECT_EQ(Text(streets.rows[2], u"ShieldType"), "B");
    EXPECT_EQ(Text(streets.rows[2], u"ShieldNumber"), "27");
    EXPECT_EQ(Text(streets.rows[2], kFirstRefField), "B 27");
    // 0.001 degrees of latitude are about 111 m; 30 mph is 48.28 km/h.
    const ClassRow& side = streets.rows[7];
    EXPECT_NEAR(Double(side, u"Meters"), 111.2, 0.2);
    EXPECT_NEAR(Double(side, u"KPH"), 48.28, 0.01);
    // Minutes are metres divided by metres per minute: 48.28032 km/h is 804.672 m/min, so 111.2 m
    // take about 0.138 minutes. The tight tolerance requires the time to come from the unrounded
    // speed.
    EXPECT_NEAR(Double(side, u"Minutes"), Double(side, u"Meters") / (48.28032 * 1000 / 60), 1e-9);
    // Projected coordinates in metres: the edge's planar length is close to its true length.
    const auto& p = side.parts[0];
    // The tolerance is wider than for the Meters field because UTM shrinks lengths by up to 0.04
    // percent near the middle of a zone, some 4 cm over this edge.
    EXPECT_NEAR(std::hypot(p[1].first - p[0].first, p[1].second - p[0].second), 111.2, 0.5);
}

TEST(OsmImport, RampDestinationsBecomeASignpostOnTheApproachAndTheRamp)
{
    ImportSummary s;
    const NetworkDescription network = ImportSmall(s);
    const ClassDescription& posts = ClassNamed(network, kSignpostsClass);
    ASSERT_EQ(posts.rows.size(), 1u);
    EXPECT_EQ(Text(posts.rows[0], u"ExitName"), "12A");
    EXPECT_EQ(Text(posts.rows[0], u"Toward0"), "Oakland");
    EXPECT_EQ(Text(posts.rows[0], u"Toward1"), "Berkeley");
    EXPECT_EQ(Text(posts.rows[0], u"Branch0"), "I 880");
    const ClassDescription& streets = ClassNamed(network, kSignpostStreetsTable);
    // Both rows are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(streets.rows.size(), 2u);
    // Sequence 1: the motorway edge that ends where the ramp starts; sequence 2: the ramp.
    const std::int32_t expected[2][4] = {{1, 1, 4, kStreetsSourceId}, {1, 2, 6, kStreetsSourceId}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ClassRow& row = streets.rows[i];
        EXPECT_EQ(Int(row, u"SignpostID"), expected[i][0]);
        EXPECT_EQ(Int(row, u"Sequence"), expected[i][1]);
        EXPECT_EQ(Int(row, u"EdgeFID"), expected[i][2]);
        EXPECT_EQ(Int(row, u"EdgeFCID"), expected[i][3]);
        // From 0 to 1 covers the whole edge in the order of its points. Both edges are one-way FT,
        // so that is also the direction in which the sign is read.
        EXPECT_EQ(Double(row, u"EdgeFrmPos"), 0.0);
        EXPECT_EQ(Double(row, u"EdgeToPos"), 1.0);
    }
    // Checked before it is dereferenced. The settings have to name the same two classes the rows
    // were found in, since they are what links directions to the signposts.
    ASSERT_TRUE(network.directions);
    EXPECT_EQ(network.directions->signpostFeatureClass, kSignpostsClass);
    EXPECT_EQ(network.directions->signpostStreetsTable, kSignpostStreetsTable);
}

TEST(OsmImport, RestrictionsBecomeTurnsOnTheEdgesAtTheViaNode)
{
    ImportSummary s;
    const NetworkDescription network = ImportSmall(s);
    const ClassDescription& turns = ClassNamed(network, kTurnsClass);
    // A set makes the order of the turn rows irrelevant, but it would also hide a turn written
    // twice; the count of 2 in the summary test covers that.
    std::set<std::pair<std::int32_t, std::int32_t>> found;
    for (const ClassRow& row : turns.rows)
        found.insert({Int(row, u"Edge1FID"), Int(row, u"Edge2FID")});
    // no_right_turn from Side Street onto First Avenue at node 5; only_straight_on from Main
    // Street onto the motorway at node 3 forbids the turn into Third Road.
    EXPECT_EQ(found, (std::set<std::pair<std::int32_t, std::int32_t>>{{8, 3}, {2, 14}}));
}

TEST(OsmImport, DirectionsSettingsNameTheStreetNameShieldAndSignpostFields)
{
    ImportSummary s;
    const NetworkDescription network = ImportSmall(s);
    ASSERT_TRUE(network.directions);
    EXPECT_EQ(network.directions->lengthAttribute, kLengthAttribute);
    EXPECT_EQ(network.directions->timeAttribute, kTimeAttribute);
    EXPECT_EQ(network.directions->roadClassAttribute, kRoadClassAttribute);
    const SourceDescription& streets = network.sources.at(0);
    ASSERT_TRUE(streets.directions);
    ASSERT_EQ(streets.directions->nameSets.size(), 2u);
    // The name sets are ordered: the street's own name comes first and its ref second, as the
    // alternate.
    EXPECT_EQ(streets.directions->nameSets[0].fields[2], kNameField);
    EXPECT_EQ(streets.directions->nameSets[1].fields[2], kFirstRefField);
    // No shields: a shield would be said in the place of the street's name.
    EXPECT_FALSE(streets.directions->shields);
    ASSERT_EQ(streets.directions->attributeFields.size(), 3u);
    EXPECT_EQ(streets.directions->attributeFields[0].attribute, kNameField);
    EXPECT_EQ(streets.directions->attributeFields[1].attribute, kRefField);
    // The attribute is called kRefField but reads kFirstRefField, so code that takes an attribute
    // and its field to share one name fails here.
    EXPECT_EQ(streets.directions->attributeFields[1].fields[0], kFirstRefField);
    EXPECT_EQ(streets.directions->attributeFields[2].fields[0], kHighwayField);
}

TEST(OsmImport, GeographicReferenceKeepsLongitudeAndLatitude)
{
    ImportSummary s;
    const NetworkDescription network = BuildOsmNetwork(kSmall, {"EPSG:4326"}, s);
    const ClassDescription& streets = ClassNamed(network, kStreetsClass);
    // Longitude comes first, as x, although EPSG:4326 itself is defined with latitude first;
    // swapped axes would give 50, 10. The exact comparison works because nothing is projected.
    EXPECT_EQ(streets.rows[0].parts[0][0], (std::pair<double, double>{10.0, 50.0}));
    EXPECT_EQ(s.spatialReference, "EPSG:4326");
}

// Each case must fail with an ImportError whose text holds both the path and the cause. An
// exception of another type is not caught here and fails the test by itself.
TEST(OsmImport, FailuresNameTheFileAndTheCause)
{
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "no-such.osm";
    const std::pair<std::string, std::string> cases[] = {
        {missing.string(), "does not exist"},
        {kData + "/broken.osm", "cannot read the OSM extract"},
        {kData, "is not a file"},
    };
    for (const auto& [path, message] : cases)
    {
        SCOPED_TRACE(path);
        ImportSummary s;
        try
        {
            BuildOsmNetwork(path, {}, s);
            // Reached only when the import did not throw; without it a silent success would pass.
            ADD_FAILURE() << "no error";
        }
        catch (const ImportError& e)
        {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    ImportSummary s;
    // The same extract imports well in the other tests, so the unknown reference alone has to
    // cause this error.
    EXPECT_THROW(BuildOsmNetwork(kSmall, {"EPSG:nonsense"}, s), ImportError);
}

// The small extract rewritten by libosmium into another file format.
std::string Rewritten(const test::TempFolder& folder, const std::string& name)
{
    const std::string path = (folder.Path() / name).string();
    osmium::io::Reader reader(kSmall);
    // The format follows from the file name's suffix, and libosmium knows only the formats whose
    // headers are included: pbf_output, xml_output and gzip_compression above are needed for that
    // even though nothing names them.
    osmium::io::Writer writer(path, reader.header(), osmium::io::overwrite::allow);
    // The reader returns an invalid buffer at the end of the file, which converts to false and
    // ends the loop.
    while (osmium::memory::Buffer buffer = reader.read())
        writer(std::move(buffer));
    // Closed explicitly so that the file is complete before its path is returned and a write error
    // is thrown; the writer's destructor would swallow it.
    writer.close();
    reader.close();
    return path;
}

TEST(OsmImport, PbfAndCompressedExtractsGiveTheSameNetworkAsXml)
{
    ImportSummary xml;
    ImportSmall(xml);
    // Declared outside the loop because the rewritten files live in it and must still exist when
    // BuildOsmNetwork reads them.
    const test::TempFolder folder;
    for (const char* name : {"small.osm.pbf", "small.osm.gz"})
    {
        SCOPED_TRACE(name);
        ImportSummary s;
        const NetworkDescription network = BuildOsmNetwork(Rewritten(folder, name), {}, s);
        // The reference is the XML import rather than fixed numbers, so editing the small extract
        // needs no change here.
        EXPECT_EQ(s.nodes, xml.nodes);
        EXPECT_EQ(s.ways, xml.ways);
        EXPECT_EQ(s.relations, xml.relations);
        EXPECT_EQ(s.edges, xml.edges);
        EXPECT_EQ(s.namedEdges, xml.namedEdges);
        EXPECT_EQ(s.oneWayEdges, xml.oneWayEdges);
        EXPECT_EQ(s.signposts, xml.signposts);
        EXPECT_EQ(s.turns, xml.turns);
        EXPECT_EQ(s.missingNodeRefs, xml.missingNodeRefs);
        EXPECT_EQ(s.spatialReference, xml.spatialReference);
        EXPECT_EQ(static_cast<std::int64_t>(ClassNamed(network, kStreetsClass).rows.size()),
                  xml.edges);
    }
}

// The West Oakland sample counted straight from the raw ways with libosmium, by node ids: a way
// is cut at each node that ends a way or that two ways (or one way twice) pass.
struct RawCounts
{
    std::int64_t edges = 0;
    std::int64_t namedEdges = 0;
    std::int64_t oneWayEdges = 0;
    std::set<std::string> names;
};

// Collects the road ways while osmium::apply calls way() for each one, then derives the counts in
// Count(). The two steps cannot be merged: whether a way is cut at a node depends on ways that may
// come later in the file.
class RawWays : public osmium::handler::Handler
{
  public:
    void way(const osmium::Way& way)
    {
        // Has to list the same highway values the importer treats as roads. A value in only one of
        // the two makes the counts differ for any sample that contains it.
        static const std::set<std::string> kRoads = {
            "motorway",      "trunk",       "primary",       "secondary",      "tertiary",
            "unclassified",  "residential", "living_street", "service",        "road",
            "motorway_link", "trunk_link",  "primary_link",  "secondary_link", "tertiary_link",
            "footway",       "path",        "pedestrian",    "steps",          "track",
            "cycleway",      "bridleway"};
        const char* highway = way.tags()["highway"];
        if (!highway || !kRoads.count(highway) || way.tags().has_tag("area", "yes"))
            return;
        // Keeps copies of the ids and the name, since the osmium way lives in a reader buffer that
        // is gone after the callback. Way here is the nested struct, not osmium::Way.
        Way w;
        for (const osmium::NodeRef& n : way.nodes())
            w.nodes.push_back(n.ref());
        w.named = way.tags()["name"] != nullptr;
        if (w.named)
            names.insert(way.tags()["name"]);
        const char* oneway = way.tags()["oneway"];
        // Motorways and roundabouts count as one-way without a oneway tag. The value -1 means
        // one-way against the node order and counts the same, as the direction does not matter for
        // a count.
        w.oneWay =
            std::string_view(highway) == "motorway" ||
            way.tags().has_tag("junction", "roundabout") ||
            (oneway && (std::string_view(oneway) == "yes" || std::string_view(oneway) == "-1"));
        ways.push_back(std::move(w));
    }

    RawCounts Count() const
    {
        // Weight per node id over all ways: 2 for each time it ends a way, 1 for each time a way
        // passes through it. A weight of 2 or more therefore marks a cut. For ways 1-2-3 and
        // 4-2-5, node 2 gets 1 + 1 = 2 and both ways are cut there; without the second way it
        // would stay at 1.
        std::unordered_map<std::int64_t, int> uses;
        for (const Way& w : ways)
            for (std::size_t i = 0; i < w.nodes.size(); ++i)
                uses[w.nodes[i]] += (i == 0 || i + 1 == w.nodes.size()) ? 2 : 1;
        RawCounts counts;
        counts.names = names;
        for (const Way& w : ways)
        {
            std::int64_t pieces = 0;
            // Starts at the second node because each cut node closes the piece before it. The last
            // node weighs at least 2, so a way of two or more nodes yields at least one piece:
            // 1-2-3 cut at 2 yields two. A way of one node yields none.
            for (std::size_t i = 1; i < w.nodes.size(); ++i)
                pieces += uses.at(w.nodes[i]) >= 2 ? 1 : 0;
            counts.edges += pieces;
            // Pieces inherit the name and direction of their way, so a named way cut into three
            // adds three named edges.
            counts.namedEdges += w.named ? pieces : 0;
            counts.oneWayEdges += w.oneWay ? pieces : 0;
        }
        return counts;
    }

  private:
    struct Way
    {
        std::vector<std::int64_t> nodes;
        bool named = false;
        bool oneWay = false;
    };
    std::vector<Way> ways;
    std::set<std::string> names;
};

RawCounts CountRaw(const std::string& path)
{
    // Only ways are read, so the count knows node ids but neither their locations nor whether the
    // extract lists them.
    osmium::io::Reader reader(path, osmium::osm_entity_bits::way);
    RawWays handler;
    osmium::apply(reader, handler);
    // Closed before counting so that an error still pending in the reader is thrown instead of
    // leaving a count from half a file.
    reader.close();
    return handler.Count();
}

TEST(OsmImport, WestOaklandNetworkMatchesTheRawWays)
{
    ASSERT_TRUE(std::filesystem::exists(kWestOakland))
        << kWestOakland << " is missing: scripts/setup installs python-osmnx-doc";
    const RawCounts raw = CountRaw(kWestOakland);
    // Keeps the comparison from passing on two empty results, for example if the tag filter
    // matched nothing.
    ASSERT_GT(raw.edges, 50);

    ImportSummary s;
    const NetworkDescription network = BuildOsmNetwork(kWestOakland, {}, s);
    // A condition for the comparison below: a missing node cuts a way in the importer but goes
    // unnoticed in the raw count.
    EXPECT_EQ(s.missingNodeRefs, 0);
    EXPECT_EQ(s.edges, raw.edges);
    EXPECT_EQ(s.namedEdges, raw.namedEdges);
    EXPECT_EQ(s.oneWayEdges, raw.oneWayEdges);

    const ClassDescription& streets = ClassNamed(network, kStreetsClass);
    std::set<std::string> names;
    // Counted again from the rows, so the summary's counters and the rows themselves are each held
    // against the raw ways.
    std::int64_t named = 0, oneWay = 0;
    for (const ClassRow& row : streets.rows)
    {
        if (const std::string name = Text(row, kNameField); !name.empty())
        {
            names.insert(name);
            ++named;
        }
        oneWay += Text(row, kOneWayField) != "B" ? 1 : 0;
    }
    EXPECT_EQ(static_cast<std::int64_t>(streets.rows.size()), raw.edges);
    EXPECT_EQ(names, raw.names);
    EXPECT_EQ(named, raw.namedEdges);
    EXPECT_EQ(oneWay, raw.oneWayEdges);
    EXPECT_TRUE(names.count("7th Street"));
}

TEST(OsmImport, WestOaklandWrittenAndReopenedKeepsItsEdges)
{
    // /vsimem/ is GDAL's in-memory file system, so nothing reaches the disk. Its files last as
    // long as the process and the importer refuses an existing one, so each test needs a path of
    // its own.
    const std::string gpkg = "/vsimem/osm-import-test/west-oakland.gpkg";
    const ImportSummary s = ImportOsmNetwork(kWestOakland, gpkg, {});
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(OpenNetworkDatasetFile(gpkg, dataset.Put()), S_OK) << LastNetworkError();
    auto query = dataset.As<INetworkQuery>();
    ASSERT_TRUE(query);
    std::int32_t edges = 0;
    ASSERT_EQ(query->get_ElementCount(kElementEdge, &edges), S_OK);
    EXPECT_EQ(edges, s.edges);
    // Ties the reopened dataset to the raw ways as well, not just to what the importer says it
    // wrote.
    EXPECT_EQ(edges, CountRaw(kWestOakland).edges);
    // A second import onto the same file is refused rather than mixed in.
    EXPECT_THROW(ImportOsmNetwork(kWestOakland, gpkg, {}), ImportError);
}
TEST(OsmImport, SmallExtractReopenedKeepsItsTurnsAndSignpostSettings)
{
    const std::string gpkg = "/vsimem/osm-import-test/small.gpkg";
    const ImportSummary s = ImportOsmNetwork(kSmall, gpkg, {});
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(OpenNetworkDatasetFile(gpkg, dataset.Put()), S_OK) << LastNetworkError();
    auto query = dataset.As<INetworkQuery>();
    ASSERT_TRUE(query);
    std::int32_t edges = 0, turns = 0;
    ASSERT_EQ(query->get_ElementCount(kElementEdge, &edges), S_OK);
    ASSERT_EQ(query->get_ElementCount(kElementTurn, &turns), S_OK);
    EXPECT_EQ(edges, s.edges); // the network splits no edge further
    EXPECT_EQ(turns, s.turns); // every turn names two connected edges

    ComPtr<INetworkDirections> directions;
    ASSERT_EQ(dataset->get_Directions(directions.Put()), S_OK);
    auto signposts = directions.As<INetworkDirectionsSignposts>();
    ASSERT_TRUE(signposts);
    BSTR name = nullptr;
    ASSERT_EQ(signposts->get_SignpostStreetsTableName(&name), S_OK);
    // A BSTR carries its own length, hence SysStringLen. This must stay an EXPECT: an ASSERT would
    // leave the test before the string is freed below.
    EXPECT_EQ(std::u16string(name, SysStringLen(name)), kSignpostStreetsTable);
    SysFreeString(name);
}
TEST(OsmImport, ProgressTellsEachPhaseWithItsCount)
{
    std::vector<std::string> told;
    ImportOptions options;
    // Captures the list by reference, so the list has to outlive the import. The phase is copied
    // into a string at once, which leaves nothing pointing into the progress object after the
    // call.
    options.progress = [&](const ImportProgress& p) {
        told.push_back(std::string(p.phase) + " " + std::to_string(p.count) +
                       (p.done ? " done" : ""));
    };
    const ImportSummary s =
        ImportOsmNetwork(kSmall, "/vsimem/osm-import-test/progress.gpkg", options);
    const std::string edges = std::to_string(s.edges);
    const std::string objects = std::to_string(s.nodes + s.ways + s.relations);
    // The whole sequence is compared, so an extra report between the start and end of a phase
    // fails too. Writing starts at the full edge count, where reading and splitting start at 0.
    EXPECT_EQ(told, (std::vector<std::string>{"reading 0", "reading " + objects + " done",
                                              "splitting 0", "splitting " + edges + " done",
                                              "writing " + edges, "writing " + edges + " done"}));
}

TEST(OsmImport, UTurnBansHoldAtTheirViaNodeAndTwoOnOneEdgeStayTwo)
{
    const std::string gpkg = "/vsimem/osm-import-test/uturn.gpkg";
    // Longitude and latitude are kept, so a junction's x can be compared directly with the
    // longitudes in the extract.
    const ImportSummary s = ImportOsmNetwork(kData + "/uturn.osm", gpkg, {"EPSG:4326"});
    EXPECT_EQ(s.restrictions, 3);
    EXPECT_EQ(s.turns, 3);
    ComPtr<INetworkDataset> dataset;
    ASSERT_EQ(OpenNetworkDatasetFile(gpkg, dataset.Put()), S_OK) << LastNetworkError();
    auto query = dataset.As<INetworkQuery>();
    auto geometry = dataset.As<INetworkElementGeometry>();
    ASSERT_TRUE(query && geometry);
    std::int32_t turns = 0;
    ASSERT_EQ(query->get_ElementCount(kElementTurn, &turns), S_OK);
    ASSERT_EQ(turns, 3);
    // Created once and refilled by the Query calls for each turn, so whatever is needed from one
    // turn must be read before the next pass.
    ComPtr<INetworkElement> turnElement, edgeElement, fromElement, toElement;
    ASSERT_EQ(query->CreateNetworkElement(kElementTurn, turnElement.Put()), S_OK);
    ASSERT_EQ(query->CreateNetworkElement(kElementEdge, edgeElement.Put()), S_OK);
    ASSERT_EQ(query->CreateNetworkElement(kElementJunction, fromElement.Put()), S_OK);
    ASSERT_EQ(query->CreateNetworkElement(kElementJunction, toElement.Put()), S_OK);
    auto turn = turnElement.As<INetworkTurn>();
    auto edge = edgeElement.As<INetworkEdge>();
    // Each turn: the street it is made on and the longitude of the junction it is made at.
    std::set<std::pair<std::int32_t, double>> made;
    // Turn element ids run from 1 to the count, not from 0.
    for (std::int32_t t = 1; t <= turns; ++t)
    {
        ASSERT_EQ(query->QueryTurn(t, turn.Get()), S_OK);
        ASSERT_EQ(turn->QueryEdge(0, edge.Get()), S_OK);
        std::int32_t oid = 0, junction = 0;
        edge->get_OID(&oid);
        // The edge comes from the turn and so carries the direction it is travelled in: its to
        // junction is where the turn is made. That is how edge 2 shows up with both of its ends.
        ASSERT_EQ(edge->QueryJunctions(fromElement.As<INetworkJunction>().Get(),
                                       toElement.As<INetworkJunction>().Get()),
                  S_OK);
        toElement->get_EID(&junction);
        ComPtr<IGeometry> shape;
        ASSERT_EQ(geometry->get_ElementGeometry(kElementJunction, junction, shape.Put()), S_OK);
        double x = 0.0, y = 0.0;
        shape.As<IPoint>()->QueryCoords(&x, &y);
        // The set would merge two equal turns. With exactly 3 turns asserted above and three
        // distinct pairs expected, both bans on edge 2 must have survived, each at its own end.
        made.emplace(oid, x);
    }
    // First Lane (edge 1) at node 2 only; Second Lane (edge 2) at nodes 3 and 4.
    EXPECT_EQ(made,
              (std::set<std::pair<std::int32_t, double>>{{1, 10.002}, {2, 10.000}, {2, 10.002}}));
}
} // namespace
} // namespace rovadel::host::osm
