// The events of direction items built from hand-made result trees: times, texts and points by
// output type, items without events, the projection of the point to WGS 84, and the failures that
// end a build without an array.

#include "agents/DirectionEvents.h"

#include "com/IRVStreetDirectionEvent.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirectionsImpl.h"
#include "generator/DirStringTags.h"
#include "host/ComObject.h"
#include "host/ObjectArray.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "language/CLngStringIm.h"
#include "language/CLngTextIm.h"
#include "support/platform/BstrText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <ogr_spatialref.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace rovadel::host;
using rovadel::test::TakeText;

// A point of West Oakland in the network's reference, UTM zone 10N (EPSG:32610).
constexpr double kEasting = 563442.5;
// Both coordinates are exact in binary (their fractions are .5 and .25), so the tests can compare
// them with EXPECT_EQ wherever the point isn't projected.
constexpr double kNorthing = 4183817.25;

// Texts in order, each with its generator string type.
CMyUnkPtr<CLngTextI> Texts(const std::vector<std::pair<std::uint32_t, const char16_t*>>& entries)
{
    CMyUnkPtr<CLngTextIm> texts = MakeMyUnk<CLngTextIm>();
    // Empty texts are added like the others, so a test can put them in the list and leave the
    // skipping to the build.
    for (const auto& [tag, text] : entries)
        texts->Add(tag, MakeMyUnk<CLngStringIm>(text));
    return texts;
}

// An event at the West Oakland point, arriving at 45000.5 with an offset of -7 hours.
CMyUnkPtr<CDirSubItemI> Event(const CMyUnkPtr<CLngTextI>& texts)
{
    SDirSubItemValues values;
    values.point = {kEasting, kNorthing};
    // Times are counted in days, so 45000.5 is noon of day 45000, and the offset of -7 hours below
    // is -7/24 of a day, about -0.2917.
    values.arrivalTime = CMyDateTime(45000.5);
    values.arrivalUTCOffset = CMyDateTime(-7.0 / 24.0);
    return MakeMyUnk<CDirSubItemImpl>(values, texts);
}

// Builds a direction item with default values and the given events. They are added in order, so
// the first event given is the one a test reads back at index 0 of the built array.
CMyUnkPtr<CDirItemImpl> Item(const std::vector<CMyUnkPtr<CDirSubItemI>>& events)
{
    CMyUnkPtr<CDirItemImpl> item = MakeMyUnk<CDirItemImpl>(
        SDirItemValues{}, MakeMyUnk<CDirManeuverInfoImpl>(SDirManeuverValues{}, nullptr, nullptr),
        nullptr, nullptr);
    for (const CMyUnkPtr<CDirSubItemI>& event : events)
        item->AddSubItem(event);
    return item;
}

// The two vectors run in parallel: types[i] is the public type of texts[i].
struct EventTexts
{
    std::vector<std::u16string> texts;
    std::vector<std::int32_t> types;
};

// Reads the strings back through the public getters. The checks are EXPECT, so a failed call
// doesn't stop the loop. The type then stays at its preset -1, unless the call wrote it, and the
// comparison in the test fails as well.
EventTexts TextsOf(IRVStreetDirectionEvent& event)
{
    EventTexts out;
    std::int32_t count = 0;
    EXPECT_EQ(S_OK, event.get_StringCount(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        std::int32_t type = -1;
        EXPECT_EQ(S_OK, event.get_String(i, &text));
        EXPECT_EQ(S_OK, event.get_StringType(i, &type));
        out.texts.push_back(TakeText(text));
        out.types.push_back(type);
    }
    return out;
}

// The array hands out its elements as IUnknown, so the event interface has to be asked for
// separately. A failed lookup is recorded but not fatal here, so the result can be null.
ComPtr<IRVStreetDirectionEvent> EventAt(IObjectArray& events, std::int32_t index)
{
    ComPtr<IUnknown> element;
    EXPECT_EQ(S_OK, events.get_Element(index, element.Put()));
    return element.As<IRVStreetDirectionEvent>();
}

ComPtr<ISpatialReference> Reference(std::int32_t epsg)
{
    ComPtr<ISpatialReference> reference;
    EXPECT_EQ(S_OK, CreateSpatialReferenceFromEpsg(epsg, reference.Put()));
    return reference;
}

class DirectionEventsTest : public testing::Test
{
  protected:
    // The module is attached before each test body runs. A fatal failure in SetUp makes GoogleTest
    // skip the body, so no test goes on without the module.
    void SetUp() override { ASSERT_EQ(S_OK, rovadel::com::AttachModule()); }

    // BuildDirectionEvents of item, expecting answer; the array (null unless it succeeded).
    static ComPtr<IObjectArray> Build(CDirItemI& item,
                                      std::int32_t outputType,
                                      ISpatialReference* network = nullptr,
                                      ISpatialReference* output = nullptr,
                                      HRESULT answer = S_OK)
    {
        // Starts as null, so a build that never writes its output gives an empty ComPtr, which the
        // tests read as "no array". The expected answer is checked apart from the pointer, because
        // success alone doesn't promise an array.
        IObjectArray* events = nullptr;
        EXPECT_EQ(answer,
                  BuildDirectionEvents(item, nullptr, outputType, network, output, &events));
        return ComPtr<IObjectArray>::Attach(events);
    }
};

TEST_F(DirectionEventsTest, InstructionsOnlyEventsCarryTimesAndTextsButNoPoint)
{
    // The landmark tag has no public counterpart in the result: the text is expected back as
    // tovuDSTGeneral.
    auto item = Item({Event(Texts({{kStringTagLandmark, u"Pass the library"}}))});
    const ComPtr<IObjectArray> events = Build(*item, tovuDOTInstructionsOnly);
    ASSERT_TRUE(events);
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, events->get_Count(&count));
    ASSERT_EQ(1, count);
    const ComPtr<IRVStreetDirectionEvent> event = EventAt(*events, 0);
    ASSERT_TRUE(event);
    double eta = 0.0;
    EXPECT_EQ(S_OK, event->get_ETA(&eta));
    EXPECT_EQ(45000.5, eta);
    double offset = 0.0;
    // The offset is read through IRVStreetDirectionEventImpl, not the public event interface,
    // hence the conversion. The exact comparison holds because Event computes the same -7.0 /
    // 24.0.
    EXPECT_EQ(S_OK, event.As<IRVStreetDirectionEventImpl>()->get_UTCOffset(&offset));
    EXPECT_EQ(-7.0 / 24.0, offset);
    const EventTexts texts = TextsOf(*event);
    EXPECT_EQ(std::vector<std::u16string>{u"Pass the library"}, texts.texts);
    EXPECT_EQ(std::vector<std::int32_t>{tovuDSTGeneral}, texts.types);
    ComPtr<IPoint> point;
    // A missing point is answered with S_FALSE, which is a success code. A caller that tests just
    // for failure would go on with a null pointer, so the pointer itself must be checked.
    EXPECT_EQ(S_FALSE, event->get_Point(point.Put()));
    EXPECT_FALSE(point);
}

TEST_F(DirectionEventsTest, EveryOtherOutputTypeGivesThePointAndUnsetTimesStayUnset)
{
    // Neither time is set and the text list is null, so this one event covers the unset values as
    // well as the point.
    SDirSubItemValues values;
    values.point = {kEasting, kNorthing};
    auto item = Item({MakeMyUnk<CDirSubItemImpl>(values, nullptr)});
    for (const std::int32_t outputType :
         {tovuDOTStandard, tovuDOTComplete, tovuDOTCompleteNoEvents, tovuDOTSummaryOnly})
    {
        SCOPED_TRACE(outputType);
        const ComPtr<IObjectArray> events = Build(*item, outputType);
        ASSERT_TRUE(events);
        const ComPtr<IRVStreetDirectionEvent> event = EventAt(*events, 0);
        ComPtr<IPoint> point;
        ASSERT_EQ(S_OK, event->get_Point(point.Put()));
        double x = 0.0;
        double y = 0.0;
        ASSERT_EQ(S_OK, point->QueryCoords(&x, &y));
        EXPECT_EQ(kEasting, x);
        EXPECT_EQ(kNorthing, y);
        ComPtr<ISpatialReference> reference;
        EXPECT_EQ(S_OK, point->get_SpatialReference(reference.Put()));
        EXPECT_FALSE(reference) << "no network reference, none on the point";
        // An unset offset is a failure, while an unset arrival time below succeeds and reads 0.0.
        // The arrival variable is preset to 1.0 so that the zero is known to come from the getter.
        double offset = 1.0;
        EXPECT_EQ(E_FAIL, event.As<IRVStreetDirectionEventImpl>()->get_UTCOffset(&offset));
        double eta = 1.0;
        EXPECT_EQ(S_OK, event->get_ETA(&eta));
        EXPECT_EQ(0.0, eta);
        EXPECT_EQ(0u, TextsOf(*event).texts.size());
    }
}

TEST_F(DirectionEventsTest, AnItemWithoutEventsGetsNoArray)
{
    auto item = Item({});
    // Build expects S_OK by default, so this checks a successful build that leaves the array null.
    // Callers must handle that case apart from a failure.
    EXPECT_FALSE(Build(*item, tovuDOTStandard));
}

TEST_F(DirectionEventsTest, EmptyTextsAreSkippedAndTheOthersKeepTheirOrderAndPublicTypes)
{
    // The second and fourth of the five texts are empty. The three left move up to indices 0, 1
    // and 2, each with its own type, so the indices of the event's strings can differ from those
    // of the source list.
    auto item = Item({Event(Texts({{kStringTagCrossStreet, u"Adeline Street"},
                                   {kStringTagGeneral, u""},
                                   {kStringTagArrivalTime, u"10:30 AM"},
                                   {kStringTagExit, u""},
                                   {kStringTagToward, u"Downtown"}})),
                      Event(Texts({{kStringTagSchedule, u"Wait 5 min"}}))});
    const ComPtr<IObjectArray> events = Build(*item, tovuDOTStandard);
    ASSERT_TRUE(events);
    const EventTexts first = TextsOf(*EventAt(*events, 0));
    EXPECT_EQ((std::vector<std::u16string>{u"Adeline Street", u"10:30 AM", u"Downtown"}),
              first.texts);
    EXPECT_EQ(
        (std::vector<std::int32_t>{tovuDSTCrossStreet, tovuDSTEstimatedArrivalTime, tovuDSTToward}),
        first.types);
    const EventTexts second = TextsOf(*EventAt(*events, 1));
    EXPECT_EQ(std::vector<std::u16string>{u"Wait 5 min"}, second.texts);
    EXPECT_EQ(std::vector<std::int32_t>{tovuDSTGeneral}, second.types);
}

TEST_F(DirectionEventsTest, APointOfTheNetworkReferenceLandsWhereGdalPutsItInWgs84)
{
    // The reference coordinates: GDAL's own transformation, longitude first.
    OGRSpatialReference utm;
    OGRSpatialReference wgs84;
    ASSERT_EQ(OGRERR_NONE, utm.importFromEPSG(32610));
    ASSERT_EQ(OGRERR_NONE, wgs84.importFromEPSG(4326));
    // EPSG:4326 is defined latitude first, and GDAL follows that order unless told otherwise. The
    // traditional order puts longitude in x, and it must be set on both references before the
    // transformation is created from them.
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> transformation(
        OGRCreateCoordinateTransformation(&utm, &wgs84));
    ASSERT_TRUE(transformation);
    double longitude = kEasting;
    double latitude = kNorthing;
    // Transform works in place: the variables go in as easting and northing and come out as
    // degrees.
    ASSERT_TRUE(transformation->Transform(1, &longitude, &latitude));

    auto item = Item({Event(Texts({}))});
    const ComPtr<ISpatialReference> network = Reference(32610);
    const ComPtr<ISpatialReference> output = Reference(4326);
    const ComPtr<IObjectArray> events = Build(*item, tovuDOTStandard, network.Get(), output.Get());
    ASSERT_TRUE(events);
    ComPtr<IPoint> point;
    ASSERT_EQ(S_OK, EventAt(*events, 0)->get_Point(point.Put()));
    double x = 0.0;
    double y = 0.0;
    ASSERT_EQ(S_OK, point->QueryCoords(&x, &y));
    // One degree along a meridian is about 111,319 m on this radius. A degree of longitude shrinks
    // with the cosine of the latitude, to about 88,000 m at 37.8 degrees, so both differences are
    // held to one centimetre on the ground.
    const double metresPerDegree = 6378137.0 * std::numbers::pi / 180.0;
    EXPECT_LT(std::abs(y - latitude) * metresPerDegree, 0.01);
    EXPECT_LT(std::abs(x - longitude) * metresPerDegree *
                  std::cos(latitude * std::numbers::pi / 180.0),
              0.01);
    // Fixed values that don't depend on the transformation above, so an axis swap shared by both
    // results would still show up.
    EXPECT_NEAR(-122.27, x, 0.05) << "West Oakland";
    EXPECT_NEAR(37.80, y, 0.05);
    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(S_OK, point->get_SpatialReference(reference.Put()));
    // Compares the pointers: the point must carry the very reference object passed in, not an
    // equal copy.
    EXPECT_EQ(output.Get(), reference.Get());

    // Without an output reference the point stays in the network's.
    const ComPtr<IObjectArray> unprojected = Build(*item, tovuDOTStandard, network.Get());
    ASSERT_EQ(S_OK, EventAt(*unprojected, 0)->get_Point(point.Put()));
    ASSERT_EQ(S_OK, point->QueryCoords(&x, &y));
    EXPECT_EQ(kEasting, x);
    ASSERT_EQ(S_OK, point->get_SpatialReference(reference.Put()));
    EXPECT_EQ(network.Get(), reference.Get());
}

TEST_F(DirectionEventsTest, AFailingStepEndsTheBuildWithItsFailureAndNoArray)
{
    auto item = Item({Event(Texts({{kStringTagGeneral, u"First"}})),
                      Event(Texts({{kStringTagGeneral, u"Second"}}))});
    {
        // The refusal lasts until the end of its block, so the later cases can create points
        // again. The second build runs under the same refusal and succeeds, which shows that
        // instructions-only output never needs a point.
        ScopedClassRefusal refusal(ids::CLSID_Point, IidOf<IPoint>());
        EXPECT_FALSE(Build(*item, tovuDOTStandard, nullptr, nullptr, E_NOINTERFACE));
        EXPECT_TRUE(Build(*item, tovuDOTInstructionsOnly)) << "no point asked for, none refused";
    }
    {
        // A latitude past the pole cannot be projected.
        SDirSubItemValues values;
        values.point = {0.0, 95.0};
        auto offWorld = Item({Event(Texts({})), MakeMyUnk<CDirSubItemImpl>(values, nullptr)});
        EXPECT_FALSE(Build(*offWorld, tovuDOTStandard, Reference(4326).Get(),
                           Reference(32610).Get(), E_FAIL));
    }
    {
        ScopedClassRefusal refusal(ids::CLSID_ObjectArray, IidOf<IObjectArray>());
        EXPECT_FALSE(Build(*item, tovuDOTStandard, nullptr, nullptr, E_NOINTERFACE));
    }
    // A string type the public types lack.
    auto unmapped = Item({Event(Texts({{kStringTagGeneral, u"Fine"}})),
                          Event(Texts({{kStringTagLandmark + 1, u"Unknown"}}))});
    // The first event maps without trouble and the second doesn't. The expected result is no array
    // at all, rather than one holding just the first event.
    EXPECT_FALSE(Build(*unmapped, tovuDOTStandard, nullptr, nullptr, E_UNEXPECTED));
}

// A text list whose second entry cannot give its type.
class TypelessTexts final : public CLngTextI
{
  public:
    std::uint32_t GetCount() override { return 2; }
    bool GetString(std::uint32_t, CMyUnkPtr<CLngStringI>& string) override
    {
        string = MakeMyUnk<CLngStringIm>(u"Text");
        return true;
    }
    // Index 1 is refused by the return value alone, since the tag is written either way. A walk
    // that ignored the return value would add a second general text.
    bool GetTag(std::uint32_t index, std::uint32_t& tag) override
    {
        tag = kStringTagGeneral;
        return index == 0;
    }
    CMyUnknownI* GetUnknown() override { return nullptr; }
};

TEST(DirectionTexts, ATextOrTypeThatCannotBeHadIsAnInvalidArgument)
{
    TypelessTexts texts;
    std::vector<std::int32_t> added;
    // The first text has already reached the adder when the second one fails, so whatever the
    // adder did for it stays done.
    EXPECT_EQ(E_INVALIDARG, AddDirectionTexts(&texts,
                                              [&](BSTR, std::int32_t type)
                                              {
                                                  added.push_back(type);
                                                  return S_OK;
                                              }));
    EXPECT_EQ(std::vector<std::int32_t>{tovuDSTGeneral}, added);
    // A null list counts as an empty one. The adder would return E_FAIL if it were called, so S_OK
    // shows that it wasn't.
    EXPECT_EQ(S_OK, AddDirectionTexts(nullptr, [](BSTR, std::int32_t) { return E_FAIL; }));
    // The adder's failure ends the walk.
    auto two = Texts({{kStringTagDepart, u"Start"}, {kStringTagArrive, u"End"}});
    int calls = 0;
    EXPECT_EQ(E_ABORT, AddDirectionTexts(two.Get(),
                                         [&](BSTR, std::int32_t)
                                         {
                                             ++calls;
                                             return E_ABORT;
                                         }));
    // One call for two texts: the adder's failure code is returned unchanged and the second text
    // is never offered.
    EXPECT_EQ(1, calls);
}
} // namespace
