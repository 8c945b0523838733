// The fork recognizer of a style over drawn maps: a one-way highway that forks into two one-way
// branches, and the same junction drawn two-way: still a fork, for a two-way branch leads into
// the junction as well as out of it and makes no merge.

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

StyleBuilder ForkStyle()
{
    return StyleBuilder()
        .Facts(R"(<Fact id="Intersection"/><Fact id="ClassChange">changed(ROADGROUP)</Fact>)")
        .Recognition(R"(<Recognizer id="Fork" type="eRTFork">)"
                     R"(<Param name="FactIntersection" value="Intersection"/>)"
                     R"(<Param name="FactClassChange" value="ClassChange"/></Recognizer>)");
}

// The highway comes from a in the south to b and forks there, 18 degrees to each side, into the
// branches b-c (left) and b-d (right).
class ForkMap : public ::testing::Test
{
  protected:
    void Draw(const std::string& oneway)
    {
        m_net.Map(R"(
            c...d
            .....
            .....
            .....
            .....
            .....
            ..b..
            .....
            .....
            ..a..
        )",
                  10.0);
        const Tags highway = Tags().RoadClass(rovadel::host::kRoadClassHighway).OneWay(oneway);
        m_net.Way("ab", Tags(highway).Name(u"Bayshore"));
        m_net.Way("bc", Tags(highway).Name(u"Skyway"));
        m_net.Way("bd", Tags(highway).Name(u"Bayshore"));
    }

    Lines Run(const std::string& letters)
    {
        m_route.emplace(m_net, MapRoute::NetworkWithAzimuths(), std::vector<std::u16string>{},
                        std::vector<std::u16string>{u"Oneway"});
        EXPECT_TRUE(m_route->IsReady());
        m_route->Walk(letters);
        m_harness.emplace(*m_route, ForkStyle());
        EXPECT_TRUE(m_harness->IsReady()) << m_harness->BuildError();
        return m_harness->Run();
    }

    NetworkBuilder m_net;
    std::optional<MapRoute> m_route;
    std::optional<RecognitionHarness> m_harness;
};

TEST_F(ForkMap, OneWayHighwayForkGivesTheSideOfTheBranchTaken)
{
    Draw("FT");
    EXPECT_EQ(Run("abc"), (Lines{"Fork (1, 0)-(1, 0) stop 0 {2=1, 13=6}"}));
    EXPECT_EQ(Run("abd"), (Lines{"Fork (1, 0)-(1, 0) stop 0 {2=2, 13=6}"}));
}

TEST_F(ForkMap, TwoWayBranchesLeadingInAsWellAsOutDoNotMakeTheForkAMerge)
{
    Draw("");
    EXPECT_EQ(Run("abc"), (Lines{"Fork (1, 0)-(1, 0) stop 0 {2=1, 13=6}"}));
    EXPECT_EQ(Run("abd"), (Lines{"Fork (1, 0)-(1, 0) stop 0 {2=2, 13=6}"}));
}

} // namespace
