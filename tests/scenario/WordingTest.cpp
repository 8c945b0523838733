// The wording of the shipped configuration on real streets. Seeded routes on the extracts of
// tests/data/host, by car and on foot, in English and German, in miles and kilometres, their
// directions read as rovadel route prints them and checked for what a traveller would stumble
// over: an instruction onto a named way that leaves the name out, a bare turn that says no way, a
// length of nothing, a decimal point in German, English words in German, a double blank or an
// empty slot, a placeholder. The count of every check is printed. Three real routes (a named road
// with a ref, a walk through a park, a motorway exit with its signs) are compared with goldens in
// both languages (ROVADEL_UPDATE_GOLDEN=1 writes them anew).

#include "agents/DirectionLines.h"
#include "agents/RouteDirections.h"
#include "generator/CDirGeneratorI.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/import/NetworkRoute.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "support/network/ClassRows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace host = rovadel::host;
namespace osm = rovadel::host::osm;
namespace directions = rovadel::directions;

namespace
{
using Bstr = rovadel::com::BstrOwner;

// Turns UTF-16 into UTF-8, so that the data's names can be searched for in the direction lines,
// which are narrow strings. Each code point is gathered first and then written in one to four
// bytes.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A high surrogate is joined with the unit after it, and the index moves past both: D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. As the last unit of the text it has
        // no partner and is written as it stands.
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        // The number of bytes follows from the size of the code point. For ß, 0xDF, two are
        // needed: 0xC0 | 3 = C3, then 0x80 | 0x1F = 9F.
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

std::string TextOf(const host::ClassRow& row, std::u16string_view field)
{
    return Narrow(rovadel::test::RowText(row, field));
}

// True only if the field holds a 32-bit integer equal to the value. A null from RowValue and a
// value of another type both count as a mismatch, so Seeds passes over such a row.
bool IntegerIs(const host::ClassRow& row, std::u16string_view field, std::int32_t value)
{
    const host::FieldValue* v = rovadel::test::RowValue(row, field);
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i != nullptr && *i == value;
}

// One directions setting of the check: language and units.
struct Setting
{
    const char* language;
    bool kilometres;
    std::string Name() const { return std::string(language) + (kilometres ? " km" : " mi"); }
    // The first letter is enough to tell the two languages of kSettings apart; a further language
    // beginning with d would be taken for German here.
    bool German() const { return language[0] == 'd'; }
};
// The order matters: WordedRoutes picks entries 0 (English, miles) and 2 (German, kilometres) by
// index for its goldens, and the seeded test keeps one session per entry at the same index.
const Setting kSettings[] = {{"en-US", false}, {"en-US", true}, {"de-DE", true}, {"de-DE", false}};

// An extract imported into a GeoPackage in memory, its dataset open, and one solver context per
// mode.
class Extract
{
  public:
    // The steps are checked with EXPECT because the ASSERT macros of GoogleTest return from the
    // function and cannot be used in a constructor. A failed step is therefore reported and the
    // constructor runs on.
    explicit Extract(const std::string& file)
    {
        const std::string source = std::string(ROVADEL_SCENARIO_DATA) + "/" + file;
        osm::ImportSummary summary;
        m_network = osm::BuildOsmNetwork(source, {}, summary);
        // GDAL's /vsimem/ files are shared by the whole process, so the counter keeps two extracts
        // made from the same file apart: /vsimem/wording/1-monaco.osm.gz.gpkg, then
        // 2-monaco.osm.gz.gpkg.
        static int made = 0;
        m_path = "/vsimem/wording/" + std::to_string(++made) + "-" + file + ".gpkg";
        ComPtr<host::IWorkspace> workspace;
        EXPECT_EQ(S_OK, host::CreateGeoPackageWorkspace(m_path, workspace.Put()));
        EXPECT_EQ(S_OK, host::WriteNetworkDataset(workspace.Get(), m_network));
        EXPECT_EQ(S_OK, host::OpenNetworkDataset(workspace.Get(), m_dataset.Put()));
        // Collects names from the rows of every class, not just the streets, since refs and signs
        // also end up in the directions. Empty texts must stay out: in WithoutNames an empty name
        // would be found at every position and each replacement would lengthen the text, so the
        // loop would not end.
        for (const host::ClassDescription& c : m_network.classes)
            for (const host::ClassRow& row : c.rows)
                for (std::u16string_view field : {u"Name", u"Ref", u"FirstRef", u"Toward0",
                                                  u"Toward1", u"Toward2", u"Branch0", u"Branch1",
                                                  u"Branch2", u"ExitName"})
                    if (const std::string text = TextOf(row, field); !text.empty())
                        m_names.insert(text);
    }

    const host::NetworkDescription& Network() const { return m_network; }
    host::INetworkDataset* Dataset() const { return m_dataset.Get(); }

    // The words of the data (street names, refs, signs), so that only the configured words are
    // checked: each is replaced by "N", longest first.
    std::string WithoutNames(std::string text) const
    {
        std::vector<std::string> names(m_names.begin(), m_names.end());
        // With a short name first, a longer one containing it would be torn apart: "B 9" replaced
        // before "B 96" would leave "N6", and the rest would be read as configured words.
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        // The search goes on one character after the "N" just written, so a name that is itself
        // "N" does not match its own replacement for ever.
        for (const std::string& name : names)
            for (std::size_t at = text.find(name); at != std::string::npos;
                 at = text.find(name, at + 1))
                text.replace(at, name.size(), "N");
        return text;
    }

  private:
    host::NetworkDescription m_network;
    std::string m_path;
    ComPtr<host::INetworkDataset> m_dataset;
    std::set<std::string> m_names;
};

// A route solver context over an extract for one mode, solving stops given as points.
class Router
{
  public:
    // Sets the context up once for one mode; Solve then only exchanges the stops. As in Extract, a
    // failed step is reported by EXPECT and does not stop the constructor.
    Router(const Extract& extract, bool walking) : m_walking(walking)
    {
        m_solved.dataset = ComPtr<host::INetworkDataset>(extract.Dataset());
        EXPECT_EQ(S_OK, host::CreateRouteSolverContext(extract.Dataset(), m_solved.context.Put()));
        ComPtr<IUnknown> solver;
        EXPECT_EQ(S_OK, m_solved.context->get_Solver(solver.Put()));
        m_solver = solver.As<host::ISolver>();
        auto settings = solver.As<host::ISolverSettings>();
        auto restrictions = solver.As<host::ISolverRestrictions>();
        EXPECT_TRUE(m_solver && settings && restrictions);
        // Walkers get the shortest route by length, drivers the quickest by time.
        EXPECT_EQ(S_OK, settings->put_ImpedanceAttributeName(
                            Bstr(walking ? osm::kLengthAttribute : osm::kTimeAttribute)));
        // Whatever restrictions the solver starts with are dropped first, so that exactly the ones
        // listed here apply. A walker is thus not held to one-way streets or turn restrictions.
        EXPECT_EQ(S_OK, restrictions->RemoveAllRestrictionAttributeNames());
        for (const char16_t* name :
             walking ? std::vector<const char16_t*>{osm::kWalkingAttribute}
                     : std::vector<const char16_t*>{osm::kOneWayAttribute, osm::kDrivingAttribute,
                                                    osm::kTurnRestrictionAttribute})
            EXPECT_EQ(S_OK, restrictions->AddRestrictionAttributeName(Bstr(name)));
        // Stops must come first, because Solve creates its features in m_classes[0]. Routes is
        // kept only so that Solve can empty it as well.
        for (const char16_t* name : {u"Stops", u"Routes"})
        {
            ComPtr<IUnknown> object;
            EXPECT_EQ(S_OK, m_solved.context->get_ClassByName(Bstr(name), object.Put()));
            m_classes.push_back(object.As<host::IFeatureClass>());
        }
    }

    // Solves a route through the points; false when no route connects them.
    bool Solve(const std::vector<std::pair<double, double>>& points)
    {
        // Empties both classes, so that neither stops nor a route from an earlier call remain;
        // otherwise the new points would be added to the old stops.
        for (const ComPtr<host::IFeatureClass>& c : m_classes)
        {
            auto table = ComPtr<host::IFeatureClass>(c).As<host::ITable>();
            ComPtr<host::ICursor> cursor;
            EXPECT_EQ(S_OK, table->Search(nullptr, VARIANT_FALSE, cursor.Put()));
            // The rows are gathered before the first one is deleted, so that the cursor does not
            // walk over a table that is changing under it.
            std::vector<ComPtr<host::IRow>> rows;
            for (ComPtr<host::IRow> row; cursor->NextRow(row.Put()) == S_OK && row;)
                rows.push_back(row);
            for (const auto& row : rows)
                EXPECT_EQ(S_OK, row->Delete());
        }
        // The stops are stored in the order of the points, start first and destination last; a
        // point between them is a stop on the way.
        for (const auto& [x, y] : points)
        {
            ComPtr<host::IFeature> stop;
            EXPECT_EQ(S_OK, m_classes[0]->CreateFeature(stop.Put()));
            EXPECT_EQ(S_OK, stop->putref_Shape(host::NewPoint(x, y).Get()));
            EXPECT_EQ(S_OK, stop->Store());
        }
        // Anything other than S_OK counts as no route, including other success codes such as
        // S_FALSE.
        return m_solver->Solve(nullptr) == S_OK;
    }

    // Refers to the same object before and after each Solve, with the context the solver works in.
    // Directions must be generated before the next Solve, which empties the classes again.
    const osm::SolvedRoute& Solved() const { return m_solved; }
    bool Walking() const { return m_walking; }

  private:
    bool m_walking;
    osm::SolvedRoute m_solved;
    ComPtr<host::ISolver> m_solver;
    std::vector<ComPtr<host::IFeatureClass>> m_classes;
};

// Used both to open a session and to generate from it, so that the two calls agree on language,
// units and mode.
directions::DirectionsOptions OptionsOf(const Setting& setting, bool walking)
{
    directions::DirectionsOptions options;
    options.language = setting.language;
    options.kilometres = setting.kilometres;
    options.walking = walking;
    return options;
}

// The checks, each with its count and its first few offending lines.
class Checks
{
  public:
    // The entry is made even when the check passes, so that Report also prints the checks whose
    // count is zero. Every failure is counted, but only the first five lines are kept as examples.
    void Check(const char* name, bool fails, const std::string& line)
    {
        Entry& entry = m_entries[name];
        if (!fails)
            return;
        ++entry.count;
        if (entry.examples.size() < 5)
            entry.examples.push_back(line);
    }

    // Checks the directions of one route in one setting, in two passes: the formatted lines for
    // faults of form and language, then the single items for a missing way. The patterns for words
    // see the line without the data's names, so that an odd street name does not count as a fault
    // of the wording.
    void Read(const Extract& extract,
              const Setting& setting,
              const directions::DirectionLineTexts& texts,
              const std::string& where)
    {
        // The 0 must not follow a digit, point or comma, and only zeros may follow its decimal
        // sign: "0 m" and "0.0 km" match, "10 m", "1.0 km" and "0.5 km" do not. The blank before
        // the unit is a no-break space; a length written with a plain blank is not seen.
        static const std::regex zeroLength("(^|[^0-9.,])0([.,]0+)?\u00a0(km|mi|m|ft)\\b");
        // Matches exactly two decimals before the unit, with point or comma: "0.03 km" and "1,25
        // km", but not "0.3 km".
        static const std::regex hundredths("[0-9][.,][0-9]{2}\u00a0(km|mi)");
        // Needs a digit on both sides, so the point of an ordinal, as in "17. Juni", is no decimal
        // point.
        static const std::regex germanPoint("[0-9]\\.[0-9]");
        // The word boundaries keep German words that merely contain one of these out of it: "on"
        // does not match in "von".
        static const std::regex englishWord(
            "\\b(Turn|turn|onto|toward|Head|Continue|Keep|Bear|the|left|right|exit|Take|Walk|"
            "Cross|Arrive|arrived|Stop|Total|min|miles|feet|and|on|at|then)\\b");
        // The traces an unfilled slot leaves in a sentence: two blanks together, a blank at either
        // end, a blank before a comma, point or closing bracket, empty brackets, or a comma with
        // nothing after it.
        static const std::regex emptySlot("  |^ | $| ,| \\.| \\)|\\( |\\(\\)|, ,|,$");
        static const std::regex placeholder(
            "other highway|anderen Autobahn|the next stop|das Zwischenziel erreicht|your "
            "destination|Ihr Ziel erreicht");
        // Compared with the whole instruction, so "Turn right" is a fault while "Turn right onto"
        // with a name is not. A changed wording of a turn has to be entered here too, or its bare
        // form goes unnoticed.
        static const std::set<std::string> bareTurns = {
            "Continue straight", "Bear right", "Turn right", "Make a sharp right",
            "Make a U-turn", "Make a sharp left", "Turn left", "Bear left", "Continue",
            "Keep right", "Keep left", "Turn sharp right", "Turn sharp left", "Turn around",
            "Geradeaus weiterfahren", "Rechts halten", "Rechts abbiegen",
            "Scharf rechts abbiegen", "Wenden", "Scharf links abbiegen", "Links abbiegen",
            "Links halten", "Weiterfahren", "Geradeaus weitergehen", "Umkehren", "Weitergehen"};
        const std::vector<std::string> lines = directions::FormatDirectionLines(texts, false);
        for (const std::string& line : lines)
        {
            const std::string said = where + ": " + line;
            const std::string words = extract.WithoutNames(line);
            // Lengths are looked for in the line as printed. With the names taken out, a ref "20"
            // would turn "200 m" into "N0 m", which reads as a length of nothing.
            Check("a length of nothing (0 m, 0.0 km) or in hundredths (0.03 km)",
                  std::regex_search(line, zeroLength) || std::regex_search(line, hundredths),
                  said);
            Check("a double blank or an empty slot", std::regex_search(words, emptySlot), said);
            Check("a placeholder", std::regex_search(words, placeholder), said);
            if (setting.German())
            {
                Check("a decimal point in German", std::regex_search(words, germanPoint), said);
                Check("an English word in German", std::regex_search(words, englishWord), said);
            }
        }
        // Items without an instruction are passed over and not counted as named.
        for (const directions::DirectionLineItem& item : texts.items)
        {
            if (item.instruction.empty())
                continue;
            const std::string said = where + ": " + item.instruction;
            if (!item.street.empty())
                ++m_named;
            // Only items that carry a street name can fail here, and an arrival may leave it out.
            // The name must appear in the instruction letter for letter; the example shows the
            // expected one in brackets.
            Check("an instruction onto a named way that leaves out the name",
                  !item.arrival && !item.street.empty() &&
                      item.instruction.find(item.street) == std::string::npos,
                  said + " [" + item.street + "]");
            Check("a bare turn that says no way", bareTurns.contains(item.instruction), said);
        }
        // Counts calls, not routes: one route read in all four settings adds four, so an extract
        // with 25 routes per mode reaches at most 200.
        ++m_routes;
    }

    // Prints every count and fails for each that is not zero.
    void Report(const std::string& what)
    {
        std::printf("%s: %d directions read, %d items with a street name\n", what.c_str(),
                    m_routes, m_named);
        // The name check reads the street names of the complete mode: without them it sees
        // nothing.
        EXPECT_GT(m_named, 0) << what;
        // EXPECT lets the loop go on after a failing check, so one run shows the counts and
        // examples of all of them.
        for (const auto& [name, entry] : m_entries)
        {
            std::printf("  %-70s %d\n", name.c_str(), entry.count);
            for (const std::string& example : entry.examples)
                std::printf("      %s\n", example.c_str());
            EXPECT_EQ(entry.count, 0) << what << ": " << name;
        }
    }

  private:
    struct Entry
    {
        int count = 0;
        std::vector<std::string> examples;
    };
    std::map<std::string, Entry> m_entries;
    int m_routes = 0;
    int m_named = 0;
};

// Points near streets open to the mode: a place along a street, moved off it by up to 60 m.
class Seeds
{
  public:
    // Keeps pointers to the shapes inside the extract's network description, so the extract must
    // outlive the seeds. Equal seeds give the same sequence of points on the same data and
    // standard library.
    Seeds(const Extract& extract, bool walking, unsigned seed) : m_random(seed)
    {
        for (const host::ClassDescription& c : extract.Network().classes)
            if (c.name == osm::kStreetsClass)
                for (const host::ClassRow& row : c.rows)
                {
                    const bool open = walking ? IntegerIs(row, u"WalkPiece", 1)
                                              : IntegerIs(row, u"CarPiece", 1);
                    // Next needs at least one segment, hence two points or more. Only the first
                    // part of a street is used.
                    if (open && !row.parts.empty() && row.parts.front().size() >= 2)
                        m_shapes.push_back(&row.parts.front());
                }
    }

    bool Empty() const { return m_shapes.empty(); }

    // Draws a street, a segment of it, a place along the segment and a shift in a random
    // direction. On a segment from (0, 0) to (100, 0), s = 0.25, a quarter-turn angle and off = 40
    // give (25, 40). Each draw advances the generator, so adding, dropping or reordering one
    // changes all later routes.
    std::pair<double, double> Next()
    {
        const auto& shape = *m_shapes[m_random() % m_shapes.size()];
        // The last point begins no segment: a shape of three points gives k = 0 or 1, so k + 1
        // stays within it. Streets are drawn with equal chance whatever their length.
        const std::size_t k = m_random() % (shape.size() - 1);
        const double s = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
        const double angle = std::uniform_real_distribution<double>(0.0, 6.283185307)(m_random);
        const double off = std::uniform_real_distribution<double>(0.0, 60.0)(m_random);
        return {shape[k].first + s * (shape[k + 1].first - shape[k].first) + off * std::cos(angle),
                shape[k].second + s * (shape[k + 1].second - shape[k].second) +
                    off * std::sin(angle)};
    }

  private:
    std::mt19937 m_random;
    std::vector<const std::vector<std::pair<double, double>>*> m_shapes;
};

class Wording : public ::testing::TestWithParam<const char*>
{
  protected:
    // Runs before the test opens any directions session and replaces a value already in the
    // environment, so that the wording under test does not depend on the caller's setting.
    void SetUp() override { setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1); }
};

// For each mode, draws all routes, opens one session per setting, then solves each route once and
// reads it in all four settings. The checks span both modes and are reported once at the end.
TEST_P(Wording, SeededRoutesReadWithoutAFaultInBothLanguagesAndUnits)
{
    const Extract extract(GetParam());
    constexpr int kRoutes = 25;
    Checks checks;
    for (const bool walking : {false, true})
    {
        Router router(extract, walking);
        Seeds seeds(extract, walking, walking ? 52u : 25u);
        // Next divides by the number of shapes, so an extract without a street open to the mode
        // has to stop the test here.
        ASSERT_FALSE(seeds.Empty());
        // Every fifth route passes a stop on its way.
        std::vector<std::vector<std::pair<double, double>>> routes;
        // All routes are drawn before any is solved, so the further draws made below for opening a
        // session cannot shift them.
        for (int r = 0; r < kRoutes; ++r)
        {
            // A braced list is evaluated from left to right, so the start is always drawn before
            // the next point. For r = 4, 9, 14, 19 and 24 a third point becomes the destination
            // and the second the stop on the way.
            std::vector<std::pair<double, double>> points = {seeds.Next(), seeds.Next()};
            if (r % 5 == 4)
                points.push_back(seeds.Next());
            routes.push_back(std::move(points));
        }
        std::vector<directions::DirectionsSession> sessions;
        for (const Setting& setting : kSettings)
        {
            // A session is opened on a solved route. If the first route does not connect, one
            // fresh pair of points is tried before the test gives up.
            ASSERT_TRUE(router.Solve(routes.front()) || router.Solve({seeds.Next(), seeds.Next()}));
            sessions.push_back(
                directions::OpenDirectionsSession(router.Solved(), OptionsOf(setting, walking)));
            // The complete mode also gives each item its street name.
            sessions.back().core->Generator->SetMode(kGenModeComplete);
        }
        for (std::size_t r = 0; r < routes.size(); ++r)
        {
            // Seeded points need not be connected, so a route without a solution is left out
            // rather than counted as a failure. Report still fails if no named street was read at
            // all.
            if (!router.Solve(routes[r]))
                continue;
            for (std::size_t k = 0; k < std::size(kSettings); ++k)
            {
                const std::string where = std::string(walking ? "walk " : "drive ") +
                                          std::to_string(r) + ", " + kSettings[k].Name();
                // The sessions are reused from route to route; each call reads the route just
                // solved, in the language and units of its own setting.
                checks.Read(extract, kSettings[k],
                            directions::GenerateDirectionTexts(
                                sessions[k], router.Solved(), OptionsOf(kSettings[k], walking)),
                            where);
            }
        }
    }
    checks.Report(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Extracts,
                         Wording,
                         ::testing::Values("monaco.osm.gz", "andorra.osm.pbf",
                                           "berlin-siegessaeule.osm.gz", "bautzen.osm.gz"),
                         [](const ::testing::TestParamInfo<const char*>& param)
                         {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must differ: "berlin-siegessaeule.osm.gz" is cut at
                             // its first point and becomes "berlin_siegessaeule".
                             std::string file = param.param;
                             file = file.substr(0, file.find('.'));
                             std::replace(file.begin(), file.end(), '-', '_');
                             return file;
                         });

// Real routes read line by line: the lines as rovadel route prints them, in English (miles) and
// German (kilometres).
struct GoldenRoute
{
    // Goes into both the test's name and the golden's file name, so it has to be unique, and
    // renaming a route means renaming its two goldens.
    const char* name;
    const char* extract;
    bool walking;
    // Pairs of x and y in the coordinates of the extract's dataset, in travelling order.
    std::vector<std::pair<double, double>> stops;
};

class WordedRoutes : public ::testing::TestWithParam<GoldenRoute>
{
  protected:
    void SetUp() override { setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1); }
};

// Solves the route once and compares its printed lines, joined with line ends, with one golden per
// language. The session stays in the mode it opens in; the complete mode is set only for the
// seeded checks.
TEST_P(WordedRoutes, ReadAsTheirGoldens)
{
    const GoldenRoute& route = GetParam();
    const Extract extract(route.extract);
    Router router(extract, route.walking);
    ASSERT_TRUE(router.Solve(route.stops));
    for (const Setting& setting : {kSettings[0], kSettings[2]})
    {
        SCOPED_TRACE(setting.Name());
        directions::DirectionsSession session = directions::OpenDirectionsSession(
            router.Solved(), OptionsOf(setting, route.walking));
        std::string text;
        for (const std::string& line : directions::GenerateDirections(
                                           session, router.Solved(), OptionsOf(setting, route.walking))
                                           .lines)
            text += line + "\n";
        // For example wording-tiergarten-walk.de.txt; the hyphens stay here, unlike in the test's
        // name.
        const std::string file = std::string(ROVADEL_SCENARIO_GOLDEN) + "/wording-" + route.name +
                                 (setting.German() ? ".de.txt" : ".en.txt");
        // Only the exact value "1" writes the goldens. Such a run compares nothing, so it passes
        // whatever the wording is, and the new files have to be read before they are kept.
        if (const char* update = std::getenv("ROVADEL_UPDATE_GOLDEN");
            update != nullptr && std::string(update) == "1")
        {
            std::ofstream(file) << text;
            continue;
        }
        // A golden that cannot be opened reads as empty text, so the comparison fails and shows
        // the whole of the directions.
        std::ifstream in(file);
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(golden.str(), text) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Extracts,
    WordedRoutes,
    ::testing::Values(
        // By car west on Straße des 17. Juni (B 2), round the Großer Stern, out on Altonaer
        // Straße.
        GoldenRoute{"grosser-stern-drive", "berlin-siegessaeule.osm.gz", false,
                    {{388127.0, 5819570.5}, {387980.0, 5819611.0}}},
        // On foot east along Straße des 17. Juni (B 2), then on the Tiergarten's footpaths to
        // Fasanerieallee.
        GoldenRoute{"tiergarten-walk", "berlin-siegessaeule.osm.gz", true,
                    {{387400.0, 5819505.0}, {387890.0, 5819372.0}}},
        // West on the A 4, off at exit 89 Bautzen-West onto the B 96, then into Welkaer Straße.
        GoldenRoute{"bautzen-west-exit", "bautzen.osm.gz", false,
                    {{459191.5, 5671278.5}, {459300.0, 5671010.0}}}),
    [](const ::testing::TestParamInfo<GoldenRoute>& param)
    {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
} // namespace
