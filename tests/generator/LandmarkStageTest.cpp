/*
 * Builds the landmark stage from fake configuration, network attributes and landmark tables, runs
 * it over a small route and checks which recognizers and which landmark items come out.
 * StageFixture holds the fakes: a test fills its section and setup, calls Build, which passes them
 * to CreateLandmarksRouteRecognizer, and then Run, which needs the stage that Build stored. The
 * last test skips that path and adds ListedLandmarks recognizers with hand-made items straight to
 * a stage, so that the dropping of repeats and the order of the answer are checked without a table
 * search.
 */
#include "generator/LandmarkStage.h"

#include "LandmarkRoute.h"
#include "config/CDirConfigI.h"
#include "landmarks/CLandmarksRouteRecognizerImpl.h"
#include "landmarks/IndexLandmarkRecognizers.h"
#include "landmarks/LandmarkItems.h"
#include "landmarks/TableLandmarkRecognizers.h"
#include "platform/win/System.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::FakeLandmarksSection;
using rovadel::test::FakeLandmarksSetup;
using rovadel::test::FakeLandmarksStyle;
using rovadel::test::FakeLandmarkTable;
using rovadel::test::FakeTextGenFactory;
using rovadel::test::LandmarkRoute;
using rovadel::test::TextValue;

// The same kind numbers go to the section's Add and to the setup's Add. A source whose kind has no
// section entry gets no recognizer, as the passage source of the two-table test shows.
constexpr std::uint32_t kGuidance = 0;
constexpr std::uint32_t kPassage = 1;

// The stage over a straight route of three elements (x 0 to 30) with maneuvers at (0, 0.0) and
// (1, 0.0).
struct StageFixture
{
    StageFixture()
    {
        route.AddItem(1, {0, 0.0});
        route.AddItem(1, {1, 0.0});
        // The section starts without entries, and "LM" is the one resource registered with the
        // factory, so any other name in a section entry stands for an unknown resource.
        style->section = MakeMyUnk<FakeLandmarksSection>();
        factory->Has(u"LM");
    }

    bool Build()
    {
        // The setup travels on the network, not as an argument of the factory function. A test
        // that needs a network without a setup therefore has to call
        // CreateLandmarksRouteRecognizer itself.
        route.net->SetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>(setup));
        CMyUnkPtr<CLandmarksRouteRecognizerI> made;
        const bool built = CreateLandmarksRouteRecognizer(
            CMyUnkPtr<CDirectionsNetworkI>(route.net), CMyUnkPtr<CDirConfigStyleI>(style),
            route.strings, CMyUnkPtr<CLngTextGenFactoryI>(factory), made);
        // The tests look into the stage through GetRecognizerCount and GetRecognizer, so the
        // interface pointer is cast down to the implementation class. The cast is unchecked and
        // holds as long as the factory function makes that class.
        stage = CMyUnkPtr<CLandmarksRouteRecognizerImpl>(
            made.GetUnk(), static_cast<CLandmarksRouteRecognizerImpl*>(made.Get()));
        return built;
    }

    std::vector<CMyUnkPtr<CRouteItemI>> Run()
    {
        CMyUnkPtr<CItemsCollectionI> landmarks;
        stage->Recognize(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items),
                         landmarks);
        std::vector<CMyUnkPtr<CRouteItemI>> list;
        CMyUnkPtr<CRouteItemI> item;
        // GetItem returning false past the last item ends the loop. The collection is dereferenced
        // unchecked, so Recognize has to deliver one even when it finds no landmark.
        for (std::uint32_t k = 0; landmarks->GetItem(k, item); ++k)
            list.push_back(item);
        return list;
    }

    // Three edges of 10 miles end to end; the maneuvers lie at x 0 and x 10. A landmark at (11, 1)
    // is 1 mile off the line and about 1.41 miles from the second maneuver, so a search distance
    // of 2.0 reaches it, while (40, 40) is over 41 miles from the route's end.
    LandmarkRoute route{{{{0, 0}, {10, 0}}, {{10, 0}, {15, 0}, {20, 0}}, {{20, 0}, {30, 0}}}};
    CMyUnkPtr<FakeLandmarksStyle> style = MakeMyUnk<FakeLandmarksStyle>();
    CMyUnkPtr<FakeLandmarksSetup> setup = MakeMyUnk<FakeLandmarksSetup>();
    CMyUnkPtr<FakeTextGenFactory> factory = MakeMyUnk<FakeTextGenFactory>();
    CMyUnkPtr<CLandmarksRouteRecognizerImpl> stage;
};

std::uint32_t Attribute(CRouteItemI& item, std::uint32_t id)
{
    CMyUnkPtr<CRecognitionDataI> data;
    std::uint32_t value = 0xFFFFFFFFu;
    // The order of the && chain keeps an empty data pointer from being dereferenced. EXPECT is
    // used because ASSERT cannot return from a function with a result; on failure the caller gets
    // 0xFFFFFFFF, which matches no source number used here.
    EXPECT_TRUE(item.GetResultData(data) && data && data->GetInt(id, value)) << "attribute " << id;
    return value;
}

// A table with a single landmark. Its source number comes back in kRecAttrLandmarkSource of the
// item found, which is how the tests tell the tables apart.
CMyUnkPtr<FakeLandmarkTable> TableWith(std::uint32_t sourceId, SPointF64 landmark)
{
    CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>(sourceId);
    // Level 0, the level of every element.
    table->Add(sourceId * 10, {landmark}, TextValue(u"Landmark"), rovadel::test::IntValue(0));
    return table;
}

TEST(LandmarkStage, NoLandmarksSectionOrNoSourcesMakesNoStage)
{
    StageFixture none;
    // The source added next could be searched, so the false result is due to the absent section
    // alone.
    none.style->section.Release();
    none.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(5, {11, 1})), 1);
    EXPECT_FALSE(none.Build());

    StageFixture noSources;
    noSources.style->section->Add(kGuidance, u"LM");
    CMyUnkPtr<CLandmarksRouteRecognizerI> made;
    // Called directly because Build would attach the setup; here the network has none, and the out
    // pointer must stay empty.
    EXPECT_FALSE(CreateLandmarksRouteRecognizer(
        CMyUnkPtr<CDirectionsNetworkI>(noSources.route.net),
        CMyUnkPtr<CDirConfigStyleI>(noSources.style), noSources.route.strings,
        CMyUnkPtr<CLngTextGenFactoryI>(noSources.factory), made));
    EXPECT_FALSE(made);

    // A setup without sources differs from no setup at all: the stage is made, holds no recognizer
    // and answers with an empty collection.
    StageFixture empty;
    empty.style->section->Add(kGuidance, u"LM");
    ASSERT_TRUE(empty.Build());
    EXPECT_EQ(empty.stage->GetRecognizerCount(), 0);
    EXPECT_TRUE(empty.Run().empty());
}

TEST(LandmarkStage, TwoGuidanceTableSourcesMakeOneRecognizerSearchingBoth)
{
    StageFixture f;
    f.style->section->Add(kGuidance, u"LM");
    // This table is searched first but its landmark is out of reach, so the item from source 6
    // below proves that the search covers the second table too.
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(5, {40, 40})), 1).searchDistance = 2.0;
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(6, {11, 1})), 1).searchDistance = 2.0;
    // No passage entry is in the section, so this source adds nothing to the count of recognizers,
    // although its landmark is near the route.
    f.setup->Add(kPassage, CMyUnkPtr<CTableI>(TableWith(8, {11, 1})), 1);
    ASSERT_TRUE(f.Build());
    EXPECT_EQ(f.stage->GetRecognizerCount(), 1);
    const auto landmarks = f.Run();
    ASSERT_EQ(landmarks.size(), 1u);
    EXPECT_EQ(landmarks[0]->GetCode(), kLandmarkCodeTableGuidance);
    EXPECT_EQ(Attribute(*landmarks[0], kRecAttrLandmarkSource), 6u);
    CMyUnkPtr<CLngStringGeneratorI> text;
    std::uint32_t tag = 0;
    ASSERT_TRUE(landmarks[0]->GetTextGenerator(text, tag));
    // Compares the pointers: the item must carry the very generator the factory holds for "LM",
    // not an equal one.
    EXPECT_EQ(text.Get(), f.factory->GeneratorOf(u"LM").Get());
}

TEST(LandmarkStage, AMissingResourceStillSearchesTablesButMakesNoAttributeRecognizer)
{
    StageFixture f;
    // Both guidance attributes are present, so it is the unknown resource that keeps the attribute
    // recognizer from being made.
    f.route.net->AddAttribute(u"LANDMARK_GUIDANCE_NAME", kAttributeValueText);
    f.route.net->AddAttribute(u"LANDMARK_GUIDANCE_PREPOSITION_INDEX", kAttributeValueInteger);
    f.style->section->Add(kGuidance, u"Missing");
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(5, {11, 1})), 1).searchDistance = 2.0;
    // Flag 0 with an empty table marks a source read from network attributes. The same empty table
    // without the flag counts as a table that cannot be opened.
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(), 1, /*flag*/ 0);
    ASSERT_TRUE(f.Build());
    EXPECT_EQ(f.stage->GetRecognizerCount(), 1);
    const auto landmarks = f.Run();
    ASSERT_EQ(landmarks.size(), 1u);
    CMyUnkPtr<CLngStringGeneratorI> text;
    std::uint32_t tag = 0;
    // Either outcome counts as having no text: the call returns false, or it returns true and
    // leaves the generator empty.
    EXPECT_FALSE(landmarks[0]->GetTextGenerator(text, tag) && text);
}

TEST(LandmarkStage, AttributeSourcesMakeOneRecognizerOfEachKindAfterTheTableOnes)
{
    StageFixture f;
    for (const char16_t* name : {u"LANDMARK_GUIDANCE_NAME", u"LANDMARK_PASSAGE_NAME"})
        f.route.net->AddAttribute(name, kAttributeValueText);
    f.route.net->AddAttribute(u"LANDMARK_GUIDANCE_PREPOSITION_INDEX", kAttributeValueInteger);
    f.route.net->AddAttribute(u"LANDMARK_PASSAGE_POSITION", kAttributeValueDouble);
    // The entries are listed with passage first and guidance twice, and the guidance attribute
    // source is doubled too. Neither the order nor the repeats may show in the recognizers made.
    f.style->section->Add(kPassage, u"LM");
    f.style->section->Add(kGuidance, u"LM");
    f.style->section->Add(kGuidance, u"LM");
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(), 1, 0);
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(), 1, 0);
    f.setup->Add(kPassage, CMyUnkPtr<CTableI>(), 1, 0);
    f.setup->Add(kPassage, CMyUnkPtr<CTableI>(TableWith(5, {11, 1})), 1);
    ASSERT_TRUE(f.Build());
    ASSERT_EQ(f.stage->GetRecognizerCount(), 3);
    // The table recognizer is at index 0 although its source was added last; the attribute
    // recognizers follow, guidance before passage.
    EXPECT_NE(dynamic_cast<CPassageLandmarksRecognizer*>(f.stage->GetRecognizer(0).Get()), nullptr);
    EXPECT_NE(dynamic_cast<CIndexGuidanceLandmarksRecognizer*>(f.stage->GetRecognizer(1).Get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CIndexPassageLandmarksRecognizer*>(f.stage->GetRecognizer(2).Get()),
              nullptr);
}

TEST(LandmarkStage, AnUnreadableLandmarkTableIsLeftOutInsteadOfFailingEveryRoute)
{
    StageFixture f;
    f.style->section->Add(kGuidance, u"LM");
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(), 1); // cannot be opened
    CMyUnkPtr<FakeLandmarkTable> noShape = TableWith(5, {11, 1});
    noShape->DropField(u"SHAPE");
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(noShape), 1);
    // The table has no field of this name, the third reason in this test for leaving a source out.
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(6, {11, 1})), 1).nameField = u"LABEL";
    f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(7, {11, 1})), 1).searchDistance = 2.0;
    // The capture has to exist before Build, since the lines about the tables are written while
    // the stage is made.
    rovadel::win::DebugOutputCapture debug;
    ASSERT_TRUE(f.Build());
    const std::u16string text = debug.Text();
    std::size_t lines = 0;
    // Counts the matches: at moves to each one, and ++at steps past its first character so that
    // the next find does not return it again. Three unusable sources must give three lines.
    for (std::size_t at = 0; (at = text.find(u"left out", at)) != std::u16string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 3u);
    const auto landmarks = f.Run();
    ASSERT_EQ(landmarks.size(), 1u);
    EXPECT_EQ(Attribute(*landmarks[0], kRecAttrLandmarkSource), 7u);
}

TEST(LandmarkStage, ConfigurationErrorsStillFailTheBuild)
{
    {
        SCOPED_TRACE("no search distance and no DistanceThreshold");
        StageFixture f;
        f.style->section->Add(kGuidance, u"LM");
        f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(5, {11, 1})), 1).searchDistance = 0.0;
        EXPECT_THROW(f.Build(), std::runtime_error);
    }
    {
        SCOPED_TRACE("DistanceThreshold stands in");
        StageFixture f;
        // The source's own distance is 0, so the parameter's 2.5 is used; it exceeds the 1.41
        // miles to the landmark, and one item is found.
        f.style->section->Add(kGuidance, u"LM").Param(1, u"2.5");
        f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(5, {11, 1})), 1).searchDistance = 0.0;
        EXPECT_TRUE(f.Build());
        EXPECT_EQ(f.Run().size(), 1u);
    }
    {
        SCOPED_TRACE("a Resource that yields no generator");
        StageFixture f;
        // "LM" is registered, but creating its generator fails. That stops the build, unlike an
        // unknown resource, which only leaves the items without text.
        f.factory->failCreate = true;
        f.style->section->Add(kGuidance, u"LM");
        f.setup->Add(kGuidance, CMyUnkPtr<CTableI>(TableWith(5, {11, 1})), 1);
        EXPECT_THROW(f.Build(), std::runtime_error);
    }
}

// Landmark items a test lists per item index, as a recognizer of the stage.
class ListedLandmarks : public CLandmarksRecognizerI
{
  public:
    // The key is the index of the route item for which the stage asks.
    std::map<std::uint32_t, std::vector<CMyUnkPtr<CRouteItemI>>> byItem;
    int inits = 0;
    int releases = 0;

    void Init(const CMyUnkPtr<CPathI>&, const CMyUnkPtr<CItemsCollectionI>&) override { ++inits; }
    bool Recognize(std::uint32_t index, CMyUnkPtr<CItemsCollectionI>& landmarks) override
    {
        // Uses find, since operator[] would insert an empty entry. For an index without landmarks
        // the result is false and the out pointer stays untouched.
        const auto found = byItem.find(index);
        if (found == byItem.end())
            return false;
        CMyUnkPtr<CItemsCollectionImpl> made = MakeMyUnk<CItemsCollectionImpl>();
        for (const auto& item : found->second)
            made->Items().Add(item);
        landmarks = CMyUnkPtr<CItemsCollectionI>(made);
        return true;
    }
    void Release() override { ++releases; }
};

// Only items with a table code get a source and an object number, the pair by which a repeat is
// recognized; attribute items carry empty result data.
CMyUnkPtr<CRouteItemI> Landmark(std::uint32_t code,
                                SPathPosition position,
                                std::uint32_t objectId = 0,
                                std::uint32_t sourceId = 7)
{
    CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(10, position, code, 0);
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    if (code == kLandmarkCodeTableGuidance || code == kLandmarkCodeTablePassage)
    {
        data->SetDouble(kRecAttrLandmarkSource, sourceId);
        data->SetDouble(kRecAttrLandmarkObject, objectId);
    }
    item->SetResultData(CMyUnkPtr<CRecognitionDataI>(data));
    return CMyUnkPtr<CRouteItemI>(item);
}

// Seven landmarks go in and six come out. Object 1 of source 7 is told under item 3, so its
// passage under the neighbouring item 4 is dropped. Object 2 comes again under item 5, two owners
// away, and stays; object 1 under item 5 is of source 8, hence another landmark.
TEST(LandmarkStage, ALandmarkToldUnderNeighbouringOwnersIsToldOnceAndAttributeItemsComeLast)
{
    // The shapes can all be the same, because the listed recognizers ignore the path and answer by
    // item index.
    std::vector<std::vector<SPointF64>> shapes(7, std::vector<SPointF64>{{0, 0}, {1, 0}});
    LandmarkRoute route(shapes);
    for (std::uint32_t i = 0; i < 7; ++i)
        route.AddItem(1, {i, 0.0});
    auto guidance = MakeMyUnk<ListedLandmarks>();
    auto passage = MakeMyUnk<ListedLandmarks>();
    auto attributes = MakeMyUnk<ListedLandmarks>();
    // At item 3's own position: sorted after it, so owned by it.
    guidance->byItem[3] = {Landmark(kLandmarkCodeTableGuidance, {3, 0.0}, 1),
                           Landmark(kLandmarkCodeTableGuidance, {3, 0.0}, 2)};
    passage->byItem[4] = {Landmark(kLandmarkCodeTablePassage, {4, 0.5}, 1)};
    passage->byItem[5] = {Landmark(kLandmarkCodeTablePassage, {5, 0.5}, 2),
                          Landmark(kLandmarkCodeTablePassage, {5, 0.6}, 1, 8)};
    attributes->byItem[4] = {Landmark(kLandmarkCodeAttributePassage, {4, 0.25})};
    attributes->byItem[2] = {Landmark(kLandmarkCodeAttributeGuidance, {2, 0.0})};

    CMyUnkPtr<CLandmarksRouteRecognizerImpl> stage = MakeMyUnk<CLandmarksRouteRecognizerImpl>();
    stage->Add(CMyUnkPtr<CLandmarksRecognizerI>(guidance));
    stage->Add(CMyUnkPtr<CLandmarksRecognizerI>(passage));
    stage->Add(CMyUnkPtr<CLandmarksRecognizerI>(attributes));
    CMyUnkPtr<CItemsCollectionI> answer;
    stage->Recognize(CMyUnkPtr<CPathI>(route.path), CMyUnkPtr<CItemsCollectionI>(route.items),
                     answer);

    // Table items come first in route order, then attribute items in route order, so the one at
    // element 2 follows those at element 5.
    const struct
    {
        std::uint32_t code;
        SPathPosition position;
    } expected[] = {
        {kLandmarkCodeTableGuidance, {3, 0.0}},     {kLandmarkCodeTableGuidance, {3, 0.0}},
        {kLandmarkCodeTablePassage, {5, 0.5}},      {kLandmarkCodeTablePassage, {5, 0.6}},
        {kLandmarkCodeAttributeGuidance, {2, 0.0}}, {kLandmarkCodeAttributePassage, {4, 0.25}},
    };
    // Has to be an ASSERT: the loop below indexes expected by the answer's count.
    ASSERT_EQ(answer->GetCount(), std::size(expected));
    for (std::uint32_t k = 0; k < answer->GetCount(); ++k)
    {
        SCOPED_TRACE("answer " + std::to_string(k));
        CMyUnkPtr<CRouteItemI> item;
        ASSERT_TRUE(answer->GetItem(k, item));
        EXPECT_EQ(item->GetCode(), expected[k].code);
        SPathPosition position;
        item->GetPosition(position);
        EXPECT_EQ(position, expected[k].position);
    }
    // One Recognize call over seven items must pair a single Init with a single Release on each
    // recognizer.
    for (const auto& recognizer : {guidance, passage, attributes})
    {
        EXPECT_EQ(recognizer->inits, 1);
        EXPECT_EQ(recognizer->releases, 1);
    }
}
} // namespace
