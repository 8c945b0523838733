// Golden routes: directions generated with the shipped configuration over one drawn town, in
// English and German, in kilometres and miles, and on foot. Each item is one line: its kind, its
// maneuver type and its texts. The expected lines are the files under tests/scenario/golden/;
// ROVADEL_UPDATE_GOLDEN=1 writes them anew (review the diff).

#include "config/CDirConfigI.h"
#include "config/CDirLocaleI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkPtr.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirectionsI.h"
#include "host/NetworkIds.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "platform/win/Crt.h"
#include "support/config/InstallationFolder.h"
#include "support/core/ScopedThreadLocale.h"
#include "support/generator/MapRoute.h"
#include "support/network/NetworkBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using rovadel::crt::Utf16ToUtf8;
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::Tags;

std::filesystem::path ShippedHome() { return ROVADEL_INSTALLED_DATA; }

// The case name is the file's stem, so "drive_en_km" is kept in drive_en_km.txt. Renaming a case
// means renaming its file.
std::filesystem::path GoldenFile(const std::string& name)
{
    return std::filesystem::path(ROVADEL_SCENARIO_GOLDEN) / (name + ".txt");
}

// The maneuver type names by the configuration's numbers.
std::string TypeName(std::uint32_t type)
{
    // The position in the table is the type's number, so entries must not be moved or dropped. The
    // "?" entries at 22 and 23 hold those places and keep TurnLeftRight at 24.
    static const char* const kNames[] = {"?",
                                         "Unknown",
                                         "Stop",
                                         "Straight",
                                         "BearLeft",
                                         "BearRight",
                                         "TurnLeft",
                                         "TurnRight",
                                         "SharpLeft",
                                         "SharpRight",
                                         "UTurn",
                                         "Ferry",
                                         "Roundabout",
                                         "HighwayMerge",
                                         "HighwayExit",
                                         "HighwayChange",
                                         "ForkCenter",
                                         "ForkLeft",
                                         "ForkRight",
                                         "Depart",
                                         "TripItem",
                                         "EndOfFerry",
                                         "?",
                                         "?",
                                         "TurnLeftRight",
                                         "TurnRightLeft",
                                         "TurnRightRight",
                                         "TurnLeftLeft",
                                         "PedestrianRamp",
                                         "Elevator",
                                         "Escalator",
                                         "Stairs",
                                         "Passage"};
    // The table ends at 32, Passage. A higher number is printed with its value, such as "?33", so
    // it still shows up in the golden comparison.
    return type < std::size(kNames) ? kNames[type] : "?" + std::to_string(type);
}

// Each text is written as its tag and its words, so a text with tag 2 gives " | 2:" followed by
// the words. A null collection gives an empty string, which lets Lines pass pointers that were
// never filled.
std::string Texts(const CMyUnkPtr<CLngTextI>& texts)
{
    std::string joined;
    const std::uint32_t count = texts ? texts->GetCount() : 0;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
        texts->GetString(k, string);
        texts->GetTag(k, tag);
        joined += " | " + std::to_string(tag) + ":" + Utf16ToUtf8(string->GetText());
    }
    return joined;
}

// The directions as lines: the summary, then each item and its events.
std::vector<std::string> Lines(const CMyUnkPtr<CDirectionsI>& directions)
{
    std::vector<std::string> lines;
    CMyUnkPtr<CLngTextI> summary;
    directions->GetTexts(summary);
    // Added even when there are no summary texts, so the result has at least one line and the
    // items follow from the second.
    lines.push_back("summary" + Texts(summary));
    std::uint32_t count = 0;
    directions->GetItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions->GetItem(static_cast<std::int32_t>(i), item);
        std::uint32_t kind = 0;
        item->GetType(kind);
        CMyUnkPtr<CDirManeuverInfoI> maneuver;
        // Type and texts keep these starting values when an item has no maneuver. Its line then
        // reads "kind", the number and "?", with no texts.
        std::uint32_t type = 0;
        CMyUnkPtr<CLngTextI> texts;
        if (item->GetManeuverInfo(maneuver) && maneuver)
        {
            maneuver->GetManeuverType(type);
            maneuver->GetTexts(texts);
        }
        lines.push_back("kind " + std::to_string(kind) + " " + TypeName(type) + Texts(texts));
        std::uint32_t events = 0;
        item->GetSubItemCount(events);
        for (std::uint32_t k = 0; k < events; ++k)
        {
            CMyUnkPtr<CDirSubItemI> event;
            item->GetSubItem(static_cast<std::int32_t>(k), event);
            CMyUnkPtr<CLngTextI> eventTexts;
            event->GetTexts(eventTexts);
            // The indent sets events below their item and also keeps them out of the count of
            // departures and arrivals, which looks for "kind" at the very start of a line.
            lines.push_back("  event" + Texts(eventTexts));
        }
    }
    return lines;
}

// The drawn town (cells of 20 m): Main Street a-c with a dead end at a, Elm Street c-e north,
// Oak Street e-g east into a roundabout g-l-j-i with South Road at l and North Road at i, Pine
// Street from j to a ramp m-n onto the one-way highway A1 v-n-o, which forks at o into A1 (p) and
// A7 (q). From c Park Path leads to x, stairs from x to z and Riverside Walk on to w.
NetworkBuilder& Town(NetworkBuilder& net)
{
    // The letters are the places that the Way strings below refer to, and their positions give the
    // streets their shape. Moving one can change turns and distances, and with them the golden
    // files.
    net.Map(R"(
                        y


                        i                         p

            e     f   g   j     m     n     o

                        l                         q
                                  v

a     b     c           x     z     w
)",
            20.0);
    net.Way("abc", Tags().Name(u"Main Street"));
    net.Way("ce", Tags().Name(u"Elm Street"));
    net.Way("efg", Tags().Name(u"Oak Street"));
    // Four one-way pieces close the ring g-l-j-i-g. Each is written in the direction of travel,
    // counter-clockwise on the drawing. The drive enters at g, passes South Road at l and leaves
    // at j.
    net.Way("gl", Tags().Roundabout().OneWay("FT"));
    net.Way("lj", Tags().Roundabout().OneWay("FT"));
    net.Way("ji", Tags().Roundabout().OneWay("FT"));
    net.Way("ig", Tags().Roundabout().OneWay("FT"));
    net.Way("lx", Tags().Name(u"South Road"));
    net.Way("iy", Tags().Name(u"North Road"));
    net.Way("jm", Tags().Name(u"Pine Street"));
    // The ramp has no name and ends at n, in the middle of the way v-n-o, so the drive joins the
    // highway between its ends.
    net.Way("mn", Tags().RoadClass(rovadel::host::kRoadClassRamp).OneWay("FT"));
    net.Way("vno", Tags().Name(u"A1").RoadClass(rovadel::host::kRoadClassHighway).OneWay("FT"));
    // Both branches at o keep the highway class, and one keeps the name A1. The drive ends at q
    // and so takes the branch whose name changes.
    net.Way("op", Tags().Name(u"A1").RoadClass(rovadel::host::kRoadClassHighway).OneWay("FT"));
    net.Way("oq", Tags().Name(u"A7").RoadClass(rovadel::host::kRoadClassHighway).OneWay("FT"));
    net.Way("cx", Tags().Name(u"Park Path").RoadClass(rovadel::host::kRoadClassWalkway));
    net.Way("xz", Tags().RoadClass(rovadel::host::kRoadClassStairs));
    net.Way("zw", Tags().Name(u"Riverside Walk").RoadClass(rovadel::host::kRoadClassWalkway));
    // Returns the builder it was given, so the call can stand directly as an argument to MapRoute.
    return net;
}

// The name serves both as the golden file's stem and as the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct Case
{
    const char* name;
    const char16_t* style;
    const char* language;
    const char* country;
    std::uint32_t units;
    // The places in the order they are passed, by their letters on the map. A "|" marks a stop on
    // the way, and the two ends are stops as well.
    const char* walk;
};

// The four drives share one walk, so their files differ by language and unit alone. It starts at
// b, turns back at the dead end a, stops once between f and g, and then takes the roundabout, the
// ramp and the fork. The walk on foot uses the path, the stairs and the riverside.
const Case kCases[] = {
    {"drive_en_km", u"Driving", "en", "US", kLengthUnitKilometer, "babcef|gljmnoq"},
    {"drive_en_mi", u"Driving", "en", "US", kLengthUnitMile, "babcef|gljmnoq"},
    {"drive_de_km", u"Driving", "de", "DE", kLengthUnitKilometer, "babcef|gljmnoq"},
    {"drive_de_mi", u"Driving", "de", "DE", kLengthUnitMile, "babcef|gljmnoq"},
    {"walk_en_km", u"Walking", "en", "US", kLengthUnitKilometer, "bcxzw"},
    {"walk_de_km", u"Walking", "de", "DE", kLengthUnitKilometer, "bcxzw"},
};

class GoldenRoutes : public testing::TestWithParam<Case>
{
};

TEST_P(GoldenRoutes, SayEveryManeuverOnceWithOneDepartureAndArrivalPerStop)
{
    const Case& c = GetParam();
    // Set before the configuration files are looked up and held until the test ends, so loading
    // and generating run under the same thread locale.
    rovadel::test::ScopedThreadLocale threadLocale{c.language, c.country};
    ASSERT_TRUE(threadLocale.Ok());
    rovadel::test::InstallationFolder installation(ShippedHome());
    qm::String directionsPath;
    qm::String resourcesPath;
    ASSERT_EQ(FindDirectionsConfigFiles(directionsPath, resourcesPath), S_OK);
    CMyUnkPtr<CDirConfigI> config;
    LoadDirectionsConfig(directionsPath.c_str(), resourcesPath.c_str(), config);
    ASSERT_TRUE(config);
    CMyUnkPtr<CDirConfigStylesI> styles;
    config->GetStyles(styles);
    CMyUnkPtr<CDirConfigStyleI> style;
    // Compares the ids by their characters, not by pointer. The loop runs to the end, so the last
    // match would win, and a style that is not found leaves the pointer null for the check below.
    for (std::uint32_t k = 0; k < styles->GetCount(); ++k)
    {
        CMyUnkPtr<CDirConfigStyleI> candidate;
        styles->GetItem(static_cast<std::int32_t>(k), candidate);
        if (std::u16string_view(candidate->GetId()) == c.style)
            style = candidate;
    }
    ASSERT_TRUE(style);
    CMyUnkPtr<CDirConfigNetworkI> section;
    style->GetNetwork(section);

    // Declared before the route that is built over it, so it is destroyed after the route.
    NetworkBuilder net;
    MapRoute route(Town(net), section, {}, {u"Oneway"});
    ASSERT_TRUE(route.IsReady());
    route.Walk(c.walk);

    CMyUnkPtr<CDirGeneratorI> generator;
    ASSERT_TRUE(CreateDirGenerator(generator));
    ASSERT_TRUE(generator->Initialize(config));
    generator->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>(route.NetworkPtr()));
    // The same style that gave the route its network section above. The two must agree, or the
    // generator would work with one style over a network configured for another.
    ASSERT_TRUE(generator->SetStyleByName(c.style));
    ASSERT_TRUE(generator->SetLengthUnits(c.units));
    CMyUnkPtr<CDirLocaleI> locale;
    // Joins the two parts into a tag such as "de-DE", from the same fields that set the thread
    // locale.
    ASSERT_TRUE(CreateDirLocale(
        (rovadel::crt::Utf8ToUtf16(c.language) + u"-" + rovadel::crt::Utf8ToUtf16(c.country))
            .c_str(),
        locale));
    ASSERT_TRUE(generator->SetLocale(locale, nullptr));
    ASSERT_EQ(generator->Generate(CMyUnkPtr<CPathI>(route.Path()), nullptr, nullptr),
              kGenerateSucceeded);
    // Generate returns a status, and the directions are fetched from the path. What comes back is
    // a pointer to a smart pointer, so both levels are checked before use.
    const CMyUnkPtr<CDirectionsI>* held = route.Path()->GetDirections();
    ASSERT_TRUE(held != nullptr && *held);
    const std::vector<std::string> lines = Lines(*held);

    // One departure per stop left and one arrival per stop reached.
    const std::string walk = c.walk;
    // Two ends plus one for each "|": the drive has 3 stops, the walk on foot 2.
    const std::size_t stops =
        2 + static_cast<std::size_t>(std::count(walk.begin(), walk.end(), '|'));
    std::size_t departures = 0;
    std::size_t arrivals = 0;
    for (const std::string& line : lines)
    {
        // Searching backwards from position 0 can match only at the start of the line. The space
        // after the number keeps kind 9 apart from a kind such as 90.
        departures += line.rfind("kind 9 ", 0) == 0 ? 1 : 0;
        arrivals += line.rfind("kind 8 ", 0) == 0 ? 1 : 0;
    }
    // Every stop but the last is left and every stop but the first is reached, so the drive needs
    // 2 of each and the walk on foot 1.
    EXPECT_EQ(departures, stops - 1);
    EXPECT_EQ(arrivals, stops - 1);

    std::ostringstream actual;
    for (const std::string& line : lines)
        actual << line << "\n";
    const std::filesystem::path golden = GoldenFile(c.name);
    // The variable's presence counts, not its value. The temporary stream is closed at the end of
    // its statement, so the comparison below, which runs in this mode too, reads the complete new
    // file.
    if (std::getenv("ROVADEL_UPDATE_GOLDEN") != nullptr)
    {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden) << actual.str();
    }
    // A file that cannot be opened leaves the expected text empty. The actual text has at least
    // the summary line, so a missing golden file fails the test.
    std::ifstream stream(golden);
    std::ostringstream expected;
    expected << stream.rdbuf();
    EXPECT_EQ(actual.str(), expected.str()) << golden;
}

// Each case becomes a test of its own, named after the case, so a single language or unit can be
// run with a filter.
INSTANTIATE_TEST_SUITE_P(ShippedConfiguration,
                         GoldenRoutes,
                         testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param)
                         { return std::string(param.param.name); });
} // namespace
