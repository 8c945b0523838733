#include "host/import/NetworkRoute.h"

#include "host/import/OsmImport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace rovadel::host::osm
{
namespace
{
const std::string kWestOakland = ROVADEL_WEST_OAKLAND;

// The West Oakland sample imported once, in UTM zone 10 north (EPSG:32610).
const std::string& Network()
{
    static const std::string path = []
    {
        const std::string p = "/vsimem/network-route-test/west-oakland.gpkg";
        ImportOsmNetwork(kWestOakland, p, {});
        return p;
    }();
    return path;
}

std::vector<std::string> Names(const RouteReport& report)
{
    std::vector<std::string> names;
    for (const RouteStreetReport& s : report.streets)
        names.push_back(s.name);
    return names;
}

// Wood Street at 7th Street, and 8th Street east of Campbell Street.
const StopPoint kWoodStreet{561442.8, 4184686.5};
const StopPoint kEighthStreet{561751.3, 4184633.4};

TEST(NetworkRoute, RouteAcrossWestOaklandFollowsItsStreets)
{
    const RouteReport report = SolveRoute(Network(), {kWoodStreet, {561617.6, 4184854.3}});
    ASSERT_EQ(report.stops.size(), 2u);
    EXPECT_EQ(Names(report), (std::vector<std::string>{"Wood Street", "9th Street"}));
    double meters = 0.0, minutes = 0.0;
    for (const RouteStreetReport& s : report.streets)
    {
        meters += s.meters;
        minutes += s.minutes;
    }
    EXPECT_NEAR(report.meters, meters, 0.5);
    EXPECT_NEAR(report.minutes, minutes, 0.01);
    EXPECT_GT(report.meters, 300.0);
    EXPECT_LT(report.meters, 400.0);
    // Each stop lies on the network within a few tens of metres of where it was given.
    for (const RouteStopReport& stop : report.stops)
        EXPECT_LT(std::hypot(stop.located.x - stop.point.x, stop.located.y - stop.point.y), 30.0);
}

TEST(NetworkRoute, OneWayEighthStreetIsOnlyDrivenEastward)
{
    const RouteReport east = SolveRoute(Network(), {kWoodStreet, kEighthStreet});
    EXPECT_EQ(Names(east), (std::vector<std::string>{"Wood Street", "8th Street"}));
    // Back west the car cannot take 8th Street against its direction and goes round by 7th.
    const RouteReport west = SolveRoute(Network(), {kEighthStreet, kWoodStreet});
    const auto names = Names(west);
    EXPECT_NE(std::find(names.begin(), names.end(), "7th Street"), names.end());
    EXPECT_GT(west.meters, east.meters);
    // On foot the one-way does not bind.
    RouteOptions walking;
    walking.walking = true;
    const RouteReport walk = SolveRoute(Network(), {kEighthStreet, kWoodStreet}, walking);
    EXPECT_LT(walk.meters, west.meters);
}

TEST(NetworkRoute, StopsInLongitudeAndLatitudeAreLocatedOnTheNearestStreetOnTheGround)
{
    // The same two stops as kWoodStreet and kEighthStreet, on the network imported in EPSG:4326.
    // Measured in raw degrees, the first stop would sit on Goss Street, 20 m north, rather than
    // on Wood Street, 18 m west.
    const std::string path = "/vsimem/network-route-test/west-oakland-4326.gpkg";
    ImportOsmNetwork(kWestOakland, path, {"EPSG:4326"});
    const RouteReport geographic = SolveRoute(path, {{-122.302, 37.8075}, {-122.2985, 37.807}});
    const RouteReport projected = SolveRoute(Network(), {kWoodStreet, kEighthStreet});
    EXPECT_EQ(Names(geographic), Names(projected));
    EXPECT_NEAR(geographic.meters, projected.meters, 0.01 * projected.meters);
    ASSERT_EQ(geographic.stops.size(), 2u);
    EXPECT_EQ(geographic.stops[0].street, "Wood Street");
}

TEST(NetworkRoute, ClearErrorsForMissingNetworksUnlocatedStopsAndBadStopTexts)
{
    struct Case
    {
        const char* what;
        std::string network;
        std::vector<StopPoint> stops;
        const char* message;
    };
    const Case cases[] = {
        {"missing network",
         "/tmp/no-such-network.gpkg",
         {kWoodStreet, kEighthStreet},
         "does not exist"},
        {"not a network",
         std::string(ROVADEL_HOST_TEST_DATA) + "/small.osm",
         {kWoodStreet, kEighthStreet},
         "cannot open the network"},
        {"stop 10 km away",
         Network(),
         {kWoodStreet, {571442.8, 4184686.5}},
         "stop 2 is 9,057 m from the nearest street open to cars (the tolerance is 250 m)"},
        // Used to name only the first stop when every stop was far.
        {"both stops 10 km away",
         Network(),
         {{571442.8, 4184686.5}, {571442.8, 4184686.5}},
         "stop 1 is 9,057 m and stop 2 is 9,057 m from the nearest street open to cars (the "
         "tolerance is 250 m)"},
        {"longitude and latitude given to a projected network",
         Network(),
         {{-122.302, 37.8075}, {-122.2985, 37.807}},
         "the stops look like longitude,latitude: give --lonlat"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            SolveRoute(c.network, c.stops);
            ADD_FAILURE() << "no error";
        }
        catch (const RouteError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A coordinate beyond any network used to give a distance of -9,223,372,036,854,775,808 m.
    for (const char* text : {"1,2", "1,2;3", "1,2;x,4", "", "1,2;3,4;", "1e308,5;1,1",
                             "1,2;3,-1.1e10", "inf,2;3,4", "nan,2;3,4"})
    {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseStops(text), RouteError);
    }
    EXPECT_EQ(ParseStops("1e10,-1e10;0,0").front().x, 1e10);
    for (const char* text : {"180.5,2;3,4", "1,2;3,-90.01"})
    {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(ParseStops(text));
        EXPECT_THROW(ParseStops(text, true), RouteError);
    }
    EXPECT_EQ(ParseStops("-180,90;180,-90", true).back().y, -90.0);
    const auto stops = ParseStops(" 561442.8, 4184686.5;-1.5,2e3 ");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].x, -1.5);
    EXPECT_EQ(stops[1].y, 2000.0);
}
TEST(NetworkRoute, LonLatStopsAreProjectedIntoTheNetworksReference)
{
    RouteOptions lonLat;
    lonLat.lonLat = true;
    const RouteReport given = SolveRoute(Network(), {{-122.302, 37.8075}, {-122.2985, 37.807}}, lonLat);
    const RouteReport projected = SolveRoute(Network(), {kWoodStreet, kEighthStreet});
    EXPECT_EQ(Names(given), Names(projected));
    EXPECT_NEAR(given.meters, projected.meters, 5.0);
    ASSERT_EQ(given.stops.size(), 2u);
    EXPECT_EQ(given.stops[0].point.x, -122.302);
    EXPECT_NEAR(given.stops[0].projected.x, kWoodStreet.x, 5.0);
    EXPECT_NEAR(given.stops[0].projected.y, kWoodStreet.y, 5.0);
    // How far each stop was moved onto the network is reported, on the ground.
    for (const RouteStopReport& stop : given.stops)
    {
        EXPECT_NEAR(stop.movedMeters,
                    std::hypot(stop.located.x - stop.projected.x, stop.located.y - stop.projected.y),
                    1e-6);
        EXPECT_LT(stop.movedMeters, 30.0);
    }
    EXPECT_NE(FormatRoute(given).find(" m onto the network at "), std::string::npos);
}

TEST(NetworkRoute, CarsKeepToTheTurnRestrictionsOfTheExtract)
{
    // Main Street at node 3 may only go straight on to the motorway (only_straight_on): Third
    // Road, which also starts there, cannot be reached by car from Main Street.
    const std::string path = "/vsimem/network-route-test/small.gpkg";
    ImportOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/small.osm", path, {});
    const StopPoint mainStreet{571773.9, 5539111.3};
    const StopPoint thirdRoad{571809.0, 5539167.3};
    try
    {
        SolveRoute(path, {mainStreet, thirdRoad});
        ADD_FAILURE() << "the restricted turn was taken";
    }
    catch (const RouteError& e)
    {
        EXPECT_NE(std::string(e.what()).find("no route connects the stops"), std::string::npos)
            << e.what();
    }
    // The other way round no restriction applies.
    EXPECT_EQ(Names(SolveRoute(path, {thirdRoad, mainStreet})),
              (std::vector<std::string>{"Third Road", "Main Street"}));
}

TEST(NetworkRoute, WalkingIsNotBoundByTheRestrictionsOfCars)
{
    // The turn from Main Street into Third Road is closed to cars only: on foot it is taken.
    const std::string path = "/vsimem/network-route-test/small-walk.gpkg";
    ImportOsmNetwork(std::string(ROVADEL_HOST_TEST_DATA) + "/small.osm", path, {});
    RouteOptions walking;
    walking.walking = true;
    EXPECT_EQ(Names(SolveRoute(path, {{571773.9, 5539111.3}, {571809.0, 5539167.3}}, walking)),
              (std::vector<std::string>{"Main Street", "Third Road"}));
}
// The same point on two imports of one extract: halfway along the last segment of an edge (the
// imports number their edges alike).
StopPoint OnEdge(const ClassRow& row)
{
    const auto& part = row.parts.front();
    const auto& a = part[part.size() - 2];
    const auto& b = part.back();
    return {(a.first + b.first) / 2.0, (a.second + b.second) / 2.0};
}

TEST(NetworkRoute, MonacoRoutesHaveEqualTotalsOnProjectedAndGeographicImports)
{
    const std::string extract = std::string(ROVADEL_HOST_TEST_DATA) + "/monaco.osm.gz";
    const std::string utm = "/vsimem/network-route-test/monaco-utm.gpkg";
    const std::string geographic = "/vsimem/network-route-test/monaco-4326.gpkg";
    ImportOsmNetwork(extract, utm, {});
    ImportOsmNetwork(extract, geographic, {"EPSG:4326"});
    ImportSummary summary;
    const NetworkDescription utmNetwork = BuildOsmNetwork(extract, {}, summary);
    const NetworkDescription geoNetwork = BuildOsmNetwork(extract, {"EPSG:4326"}, summary);
    const ClassDescription* utmStreets = nullptr;
    const ClassDescription* geoStreets = nullptr;
    for (const ClassDescription& c : utmNetwork.classes)
        if (c.name == kStreetsClass)
            utmStreets = &c;
    for (const ClassDescription& c : geoNetwork.classes)
        if (c.name == kStreetsClass)
            geoStreets = &c;
    ASSERT_TRUE(utmStreets && geoStreets);
    ASSERT_EQ(utmStreets->rows.size(), geoStreets->rows.size());

    // Stops on residential streets of several segments spread over the extract, routed in pairs
    // by car and on foot: a position measured in degrees would put them metres from where the
    // cost of the edge has them.
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < utmStreets->rows.size(); ++i)
        if (utmStreets->rows[i].parts.front().size() >= 4)
        for (const auto& [field, value] : utmStreets->rows[i].values)
            if (field == u"Highway" && std::holds_alternative<std::u16string>(value) &&
                std::get<std::u16string>(value) == u"residential")
                picked.push_back(i);
    ASSERT_GT(picked.size(), 40u);
    std::size_t compared = 0;
    for (std::size_t k = 0; k + 1 < 24; k += 2)
    {
        const std::size_t a = picked[k * picked.size() / 24];
        const std::size_t b = picked[(k + 13) % 24 * picked.size() / 24];
        for (const bool walking : {false, true})
        {
            SCOPED_TRACE("edges " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                         (walking ? " on foot" : " by car"));
            RouteOptions options;
            options.walking = walking;
            auto solve = [&](const std::string& path, const ClassDescription& streets)
            {
                try
                {
                    return std::optional<RouteReport>(SolveRoute(
                        path, {OnEdge(streets.rows[a]), OnEdge(streets.rows[b])}, options));
                }
                catch (const RouteError&)
                {
                    return std::optional<RouteReport>();
                }
            };
            const auto onUtm = solve(utm, *utmStreets);
            const auto onGeo = solve(geographic, *geoStreets);
            ASSERT_EQ(onUtm.has_value(), onGeo.has_value());
            if (!onUtm)
                continue;
            // Within a metre; measured in degrees the positions made up to 1.7 m of difference.
            EXPECT_NEAR(onGeo->meters, onUtm->meters, 0.25);
            EXPECT_NEAR(onGeo->minutes, onUtm->minutes, 0.01);
            ++compared;
        }
    }
    EXPECT_GE(compared, 20u);
}
} // namespace
} // namespace rovadel::host::osm
