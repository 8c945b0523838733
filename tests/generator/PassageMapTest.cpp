// Door, elevation and maneuver-class recognizers of a style over drawn maps: a named junction
// where a walk enters a building, stairs whose points carry heights, and a run of maneuver class
// 2 given by an edge field.

#include "core/CMyUnkWrap.h"
#include "host/NetworkIds.h"
#include "support/config/StyleBuilder.h"
#include "support/generator/MapRoute.h"
#include "support/generator/RecognitionHarness.h"
#include "support/network/NetworkBuilder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::RecognitionHarness;
using rovadel::test::StyleBuilder;
using rovadel::test::Tags;
using Lines = std::vector<std::string>;

// The network with the bearings, the building of every road and its maneuver class.
const std::string kIndoorNetwork = MapRoute::NetworkWithAzimuths(
    R"(<Attribute name="BUILDING" origin="source.Building"/>)"
    R"(<Attribute name="MANEUVERCLASS" origin="source.ManeuverClass"/>)");

// Run builds its harness on the route that Walk left in m_route, so Walk comes first. A test may
// repeat the pair to walk the same map another way. Members are destroyed in reverse order:
// harness, route, network.
class PassageMap : public ::testing::Test
{
  protected:
    // Each letter is a junction of the drawn map and neighbouring letters form one route element:
    // "abcd" gives ab, bc and cd as elements 0, 1 and 2.
    MapRoute& Walk(const std::string& letters)
    {
        m_route.emplace(m_net, kIndoorNetwork);
        EXPECT_TRUE(m_route->IsReady());
        m_route->Walk(letters);
        return *m_route;
    }
    Lines Run(const std::string& recognizers)
    {
        m_harness.emplace(*m_route, StyleBuilder().Recognition(recognizers));
        EXPECT_TRUE(m_harness->IsReady()) << m_harness->BuildError();
        // A build line that mentions a recognizer fails the test and is printed, so trouble told
        // there does not show merely as a wrong result list.
        for (const std::string& line : m_harness->BuildLines())
            EXPECT_EQ(line.find("recognizer"), std::string::npos) << line;
        return m_harness->Run();
    }

    NetworkBuilder m_net;
    std::optional<MapRoute> m_route;
    std::optional<RecognitionHarness> m_harness;
};

// BUILDING has to match the attribute name declared in kIndoorNetwork, or there is no building to
// compare on the two sides of a door.
const std::string kDoors = R"(<Recognizer id="Door" type="eRTAreaPassage">)"
                           R"(<Param name="BuildingNameAttribute" value="BUILDING"/></Recognizer>)";

TEST_F(PassageMap, WalkEntersTheBuildingThroughItsNamedDoor)
{
    m_net.Map("a----b----c----d", 10.0);
    m_net.Way("ab", Tags().Name(u"Court").Field(u"Building", u"").Field(u"ManeuverClass", 0));
    m_net.Way("bc", Tags().Name(u"Hall").Field(u"Building", u"Library"));
    m_net.Way("cd", Tags().Name(u"Hall").Field(u"Building", u"Library"));
    m_net.JunctionName('b', u"North Door");
    MapRoute& route = Walk("abcd");
    // The junction number is read from the route's network, not written into the expected text.
    // Going out, b starts element 1 and the building changes from blank to Library, hence 14=1;
    // coming back, b starts element 2 and the change is reversed, hence 14=2.
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    route.Network().GetEdgeJunctions(1, from, to);
    EXPECT_EQ(Run(kDoors),
              Lines{"Door (1, 0)-(1, 0) stop 0 {14=1, 23=" + std::to_string(from) + "}"});
    // Walked back out, the same door is left.
    Walk("dcba");
    route.Network().GetEdgeJunctions(2, from, to);
    EXPECT_EQ(Run(kDoors),
              Lines{"Door (2, 0)-(2, 0) stop 0 {14=2, 23=" + std::to_string(from) + "}"});
}

const std::string kLevels = R"(<Recognizer id="Level" type="eRTElevation"/>)";

TEST_F(PassageMap, StairsGoUpOrDownByTheHeightsOfTheirEnds)
{
    m_net.Map("a----b----c----d", 10.0);
    m_net.Way("ab", Tags().Name(u"Court"));
    m_net.Way("bc", Tags().Name(u"Steps").RoadClass(rovadel::host::kRoadClassStairs));
    m_net.Way("cd", Tags().Name(u"Terrace"));
    // Only c is given a height. Walking east the stairs end there and go up (32=1); walking west
    // they begin there and go down (32=2), while 24 changes from 90 to 270.
    m_net.Height('c', 4.0);
    Walk("abcd");
    EXPECT_EQ(Run(kLevels),
              Lines{"Level (1, 0)-(1, 0) stop 0 {16=0, 17=12, 21=1, 22=1, 24=90, 32=1}"});
    Walk("dcba");
    EXPECT_EQ(Run(kLevels),
              Lines{"Level (1, 0)-(1, 0) stop 0 {16=0, 17=12, 21=1, 22=1, 24=270, 32=2}"});
}

// Without heights the value 32 is absent, not zero; the other values equal those of the eastward
// walk with heights.
TEST_F(PassageMap, StairsWithoutHeightsHaveNoCourse)
{
    m_net.Map("a----b----c----d", 10.0);
    m_net.Way("ab", Tags().Name(u"Court"));
    m_net.Way("bc", Tags().Name(u"Steps").RoadClass(rovadel::host::kRoadClassStairs));
    m_net.Way("cd", Tags().Name(u"Terrace"));
    Walk("abcd");
    EXPECT_EQ(Run(kLevels), Lines{"Level (1, 0)-(1, 0) stop 0 {16=0, 17=12, 21=1, 22=1, 24=90}"});
}

TEST_F(PassageMap, ManeuverClassRunFromAnEdgeField)
{
    m_net.Map(R"(
        .........e
        ..........
        a----b----c----d
    )",
              10.0);
    m_net.Way("ab", Tags().Name(u"Main").Field(u"ManeuverClass", 0));
    m_net.Way("bc", Tags().Name(u"Main").Field(u"ManeuverClass", 2));
    m_net.Way("cd", Tags().Name(u"Main").Field(u"ManeuverClass", 2));
    // The spur adds a branch of class 0 at c that the walk does not take. The run must not break
    // there: bc and cd stay one result.
    m_net.Way("ce", Tags().Name(u"Spur").Field(u"ManeuverClass", 0));
    Walk("abcd");
    EXPECT_EQ(Run(R"(<Recognizer id="Maneuver" type="eRTManeuver"/>)"),
              Lines{"Maneuver (1, 0)-(2, 0) stop 0 {4=2, 16=0}"});
}
} // namespace
