// The landmark stage over a drawn map: landmark tables written with the network, named by the
// streets' landmark lists and read through the configured directions network.

#include "config/CDirConfigI.h"
#include "core/CMyUnkWrap.h"
#include "core/CStringCache.h"
#include "generator/CLandmarksRouteRecognizerI.h"
#include "generator/LandmarkStage.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RouteItems.h"
#include "host/NetworkIds.h"
#include "landmarks/LandmarkItems.h"
#include "landmarks/TableLandmarkRecognizers.h"
#include "support/generator/LandmarkFakes.h"
#include "support/generator/MapRoute.h"
#include "support/network/NetworkBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using rovadel::test::FakeLandmarksSection;
using rovadel::test::FakeLandmarksStyle;
using rovadel::test::FakeTextGenFactory;
using rovadel::test::LandmarkFeature;
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;

// The item carries a category in its result data because a recognizer can depend on it, like the
// index guidance recognizer, which accepts categories 1 to 6.
CMyUnkPtr<CRouteItemI> Maneuver(std::uint32_t kind, SPathPosition position)
{
    CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(kind, position, 3, 0);
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrCategory, kRecCategorySimple);
    item->SetResultData(CMyUnkPtr<CRecognitionDataI>(data));
    return CMyUnkPtr<CRouteItemI>(item);
}

std::uint32_t Attribute(CRouteItemI& item, std::uint32_t id)
{
    CMyUnkPtr<CRecognitionDataI> data;
    std::uint32_t value = 0xFFFFFFFFu;
    EXPECT_TRUE(item.GetResultData(data) && data && data->GetInt(id, value)) << "attribute " << id;
    return value;
}

// Runs the whole chain: landmark tables in the network, the stage built from style and texts, and
// its answer for a departure at a and a turn at b. The bank should serve the turn and the cafe the
// way to it.
TEST(LandmarkMap, TheBankAtTheTurnAndTheCafeOnTheWayThere)
{
    // Main Street runs east from a through b to c; the route turns right at b into d.
    NetworkBuilder net;
    net.Map(R"(
        a-----b-----c
              |
              |
              d
    )",
            10.0);
    net.Way("abc");
    net.Way("bd");
    const auto [bx, by] = net.Point('b');
    const auto [ax, ay] = net.Point('a');
    // The bank is sqrt(50) = 7.07 from b, the cafe 6 north of the middle of a-b, and the third
    // landmark about 283 from b, too far for either use. Object ids follow this order from 1,
    // which the checks for 1 and 2 below rest on.
    net.LandmarkTable(u"Landmarks", {LandmarkFeature{{{bx + 5.0, by + 5.0}}, u"Bank", 0},
                                     LandmarkFeature{{{(ax + bx) / 2.0, ay + 6.0}}, u"Cafe", 0},
                                     LandmarkFeature{{{bx + 200.0, by + 200.0}}, u"Far away", 0}});
    // The two lists differ in their first value, 0 and 1, the numbers under which the style below
    // lists the guidance and the passage text.
    net.SourceLandmarks(
        u"Streets", {0, true, u"Landmarks", u"Name", u"Level", 10.0, rovadel::host::kUnitsMeters});
    net.SourceLandmarks(
        u"Streets", {1, true, u"Landmarks", u"Name", u"Level", 10.0, rovadel::host::kUnitsMeters});
    MapRoute route(net);
    ASSERT_TRUE(route.IsReady());
    const CMyUnkPtr<CPathIm>& path = route.Walk("abd");
    const std::uint32_t turn = route.Element('b', 'd');

    CMyUnkPtr<FakeLandmarksStyle> style = MakeMyUnk<FakeLandmarksStyle>();
    style->section->Add(0, u"GuidanceLandmark");
    style->section->Add(1, u"PassageLandmark");
    CMyUnkPtr<FakeTextGenFactory> factory = MakeMyUnk<FakeTextGenFactory>();
    factory->Has(u"GuidanceLandmark");
    factory->Has(u"PassageLandmark");
    // The stage puts landmark names in here and an index into the item, so the test has to look
    // names up in this same cache.
    CMyUnkPtr<CStringCache> strings = MakeMyUnk<CStringCache>();
    CMyUnkPtr<CLandmarksRouteRecognizerI> stage;
    ASSERT_TRUE(CreateLandmarksRouteRecognizer(CMyUnkPtr<CDirectionsNetworkI>(route.NetworkPtr()),
                                               CMyUnkPtr<CDirConfigStyleI>(style), strings,
                                               CMyUnkPtr<CLngTextGenFactoryI>(factory), stage));

    // The turn directly follows the departure, so the stretch of the departure runs from a to b
    // and covers the cafe.
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    items->Items().Add(Maneuver(kRouteItemDeparture, {0, 0.0}));
    items->Items().Add(Maneuver(kRouteItemOrdinary, {turn, 0.0}));
    CMyUnkPtr<CItemsCollectionI> landmarks;
    stage->Recognize(CMyUnkPtr<CPathI>(path), CMyUnkPtr<CItemsCollectionI>(items), landmarks);

    // Guidance comes before passage here, although the cafe lies earlier on the route; putting
    // landmarks into route order is the work of MergeLandmarkItems. The count also shows that
    // neither landmark is reported in both roles.
    ASSERT_EQ(landmarks->GetCount(), 2u);
    CMyUnkPtr<CRouteItemI> bank;
    CMyUnkPtr<CRouteItemI> cafe;
    landmarks->GetItem(0, bank);
    landmarks->GetItem(1, cafe);

    EXPECT_EQ(bank->GetCode(), kLandmarkCodeTableGuidance);
    SPathPosition at;
    bank->GetPosition(at);
    EXPECT_EQ(at, SPathPosition(turn, 0.0));
    EXPECT_EQ(std::u16string(strings->GetAt(Attribute(*bank, kRecAttrLandmarkName))), u"Bank");
    EXPECT_EQ(Attribute(*bank, kRecAttrLandmarkObject), 1u);
    // Beyond the junction on the left of the approach, behind the way on to the south.
    EXPECT_EQ(Attribute(*bank, kRecAttrLandmarkPosition), eCVTLandmarkFarCornerLeft);

    EXPECT_EQ(cafe->GetCode(), kLandmarkCodeTablePassage);
    cafe->GetPosition(at);
    EXPECT_EQ(at.element, 0u);
    EXPECT_NEAR(at.fraction, 0.5, 1e-6);
    EXPECT_EQ(std::u16string(strings->GetAt(Attribute(*cafe, kRecAttrLandmarkName))), u"Cafe");
    // The route runs east there and the cafe lies to the north, hence left.
    EXPECT_EQ(Attribute(*cafe, kRecAttrLandmarkPosition), eCVTLandmarkSideLeft);
    EXPECT_EQ(Attribute(*cafe, kRecAttrLandmarkObject), 2u);
}
} // namespace
