#include "core/CMyUnkWrap.h"
#include "route/CMappedPathBrowser.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;

// Three path elements: 0 (road group 4) covers two parts of its edge, 1 (road group 1) would
// cover one but is no element to map, 2 (road group 0) covers nothing listed.
class MappedPathBrowserTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_path = rovadel::test::PathOfRecords(
            {EdgeRecord(7, 1, 0.2, 0.6), EdgeRecord(8, 0, 0.0, 1.0), EdgeRecord(9, 1, 0.3, 1.0)});
        m_net->SetRoute(m_path);
        m_roadGroup = m_net->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
        m_net->SetInt(0, m_roadGroup, 4);
        m_net->SetInt(1, m_roadGroup, 1);
        m_net->SetInt(2, m_roadGroup, 0);
        // 0.000005 after element 0's start: starts with it.
        const std::uint32_t first = m_net->AddRecord(EdgeRecord(70, 1, 0.200005, 0.4));
        const std::uint32_t second = m_net->AddRecord(EdgeRecord(71, 1, 0.4, 0.6));
        m_net->SetCovered(0, {first, second});
        m_net->SetCovered(1, {m_net->AddRecord(EdgeRecord(80, 0, 0.25, 0.75))});
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> Pairs(CMappedPathBrowser& browser)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        for (std::uint32_t i = 0; i < browser.GetPairCount(); ++i)
            pairs.emplace_back(browser.GetPair(i).pathElement, browser.GetPair(i).mappedElement);
        return pairs;
    }

    CMyUnkPtr<FakeDirectionsNetwork> m_net = MakeMyUnk<FakeDirectionsNetwork>();
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_roadGroup = 0;
};

using Pair = std::pair<std::uint32_t, std::uint32_t>;

TEST_F(MappedPathBrowserTest, MapsOnlyTheRoadGroupsThatNeedIt)
{
    CMyUnkPtr<CMappedPathBrowser> browser = MakeMyUnk<CMappedPathBrowser>();
    browser->Bind(m_net, m_roadGroup);
    browser->SetFilter(&CMappedPathBrowser::NeedsMappingFilter);
    EXPECT_EQ(browser->Build(m_path), 4u);
    EXPECT_EQ(Pairs(*browser), (std::vector<Pair>{{0, 3}, {0, 4}, {1, 1}, {2, 2}}));
    EXPECT_EQ(browser->GetElementCount(), 3u);

    // {0, 3} starts 0.000005 after its element: 0; {0, 4} halfway along element 0's span.
    EXPECT_EQ(browser->GetRelativePosition(0), 0.0);
    EXPECT_DOUBLE_EQ(browser->GetRelativePosition(1), 0.5);
    // Identity pairs answer the element's own from fraction.
    EXPECT_EQ(browser->GetRelativePosition(2), 0.0);
    EXPECT_EQ(browser->GetRelativePosition(3), 0.3);
}

TEST_F(MappedPathBrowserTest, AcceptingEveryElementMapsEachCoveringOne)
{
    CMyUnkPtr<CMappedPathBrowser> browser = MakeMyUnk<CMappedPathBrowser>();
    browser->Bind(m_net, m_roadGroup);
    browser->SetFilter(&CMappedPathBrowser::AcceptEveryElement);
    EXPECT_EQ(browser->Build(m_path), 4u);
    EXPECT_EQ(Pairs(*browser), (std::vector<Pair>{{0, 3}, {0, 4}, {1, 5}, {2, 2}}));
    // Element 1 spans its whole edge: the covered element's own from fraction.
    EXPECT_EQ(browser->GetRelativePosition(2), 0.25);
    EXPECT_EQ(m_net->ValueRequests(), 0u); // the filter asked no road group
}

TEST_F(MappedPathBrowserTest, UnboundBrowserMapsNothing)
{
    CMyUnkPtr<CMappedPathBrowser> browser = MakeMyUnk<CMappedPathBrowser>();
    browser->SetNetwork(m_net);
    browser->SetFilter(&CMappedPathBrowser::NeedsMappingFilter);
    EXPECT_FALSE(browser->IsBound());
    EXPECT_FALSE(browser->NeedsMapping(0));
    EXPECT_EQ(browser->Build(m_path), 3u);
    EXPECT_EQ(Pairs(*browser), (std::vector<Pair>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(browser->GetRelativePosition(0), 0.2);

    // A new build starts afresh.
    EXPECT_EQ(browser->Build(rovadel::test::PathOfRecords({})), 0u);
    EXPECT_EQ(browser->GetPairCount(), 0u);
}

} // namespace
