// The output tables as a user sees them with GDAL's ogrinfo (Debian's gdal-bin, which
// scripts/setup installs): plain GeoPackage layers whose coded fields carry real field domains,
// read without a word on standard error.

#include "OutputTablesFixture.h"
#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "engine/RVDirectionsClass.h"
#include "support/platform/RunCommand.h"

#include <gtest/gtest.h>
#include <set>

namespace rovadel::engine::test
{
namespace
{
// Runs the ogrinfo program on a file with the three output tables and compares the text it prints.
// SetUp creates the classes and gives up the dataset and the workspace, with the schemas following
// when it returns, so the separate process finds a file that nobody here still holds. Each test
// then runs one command, requires exit code 0 and an empty error stream, and searches the output:
// the codes of the field domains, the fields of each layer, or the result of SQLite's own check.
// The tables stay without rows, since only their structure is of interest.
class OgrInfo : public OutputTablesFixture, public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MakeWorkspace(true);
        RVDirectionPointsClass points(u"Direction Points", false, false, false);
        RVDirectionLinesClass lines(u"Direction Lines");
        RVDirectionsClass directions(u"Directions");
        // A fatal failure in SetUp keeps the test body from running, so ogrinfo is not started on
        // a half-made file.
        ASSERT_EQ(S_OK, Create(points, true)) << host::LastGeodatabaseError();
        ASSERT_EQ(S_OK, Create(lines, true)) << host::LastGeodatabaseError();
        ASSERT_EQ(S_OK, Create(directions, false)) << host::LastGeodatabaseError();
        m_dataset = nullptr;
        m_workspace = nullptr;
    }

    // Only the path is put in quotes. The arguments reach the command line as they are, so a
    // caller has to quote a layer name that contains spaces.
    rovadel::test::CommandOutcome OgrInfoOf(const std::string& arguments) const
    {
        return rovadel::test::RunCommand("ogrinfo '" + m_path + "' " + arguments);
    }
};

TEST_F(OgrInfo, FieldDomainsListEveryCode)
{
    // GDAL lists the codes in the text order of their values ("1000" before "50"); what counts
    // is that each code is there once with its name as written.
    struct Case
    {
        const char* domain;
        // The count covers the whole domain, while the list below it names only a sample that must
        // be among the codes.
        std::size_t count;
        std::vector<std::string> some;
    } const cases[] = {
        {"DirectionPointType",
         46,
         {"0: Unknown", "1: Header", "50: Arrive", "104: U-Turn", "203: Left-handed U-turn",
          "204: Bear left", "304: Bear right", "502: Down stairs", "1006: Restriction Violation"}},
        {"DirectionLineType",
         8,
         {"0: Unknown", "1: Segment", "2: Maneuver Segment", "3: Restriction violation",
          "4: Scaled Cost Barrier", "5: Heavy Traffic", "6: Slow Traffic", "7: Moderate Traffic"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.domain);
        const auto run = OgrInfoOf(std::string("-fielddomain ") + c.domain);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        const auto lines = rovadel::test::OutputLines(run.out);
        for (const char* expected : {"  Type: coded", "  Field type: Integer"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << run.out;
        // Codes are collected as printed and also as a set of numbers. Both must reach the
        // expected count: a code listed twice would enlarge the first but not the second.
        std::vector<std::string> codes;
        std::set<int> numbers;
        for (const std::string& line : lines)
        {
            const auto text = line.find_first_not_of(' ');
            // Code lines are indented by exactly four spaces and start with a digit. Headings such
            // as "  Type: coded" are indented by two and are passed over.
            if (text == 4 && std::isdigit(static_cast<unsigned char>(line[4])) != 0)
            {
                codes.push_back(line.substr(4));
                // The conversion stops at the colon, so "50: Arrive" gives 50.
                numbers.insert(std::stoi(codes.back()));
            }
        }
        EXPECT_EQ(codes.size(), c.count) << run.out;
        EXPECT_EQ(numbers.size(), c.count);
        for (const std::string& s : c.some)
            EXPECT_NE(std::find(codes.begin(), codes.end(), s), codes.end()) << s;
    }
}

TEST_F(OgrInfo, EachLayerShowsItsKeysAndFieldsInSchemaOrder)
{
    struct Case
    {
        const char* layer;
        const char* geometry;
        std::vector<std::string> fields; // "name: type" and the domain where there is one
    } const cases[] = {
        {"Direction Points",
         "Point",
         {"RouteID: Integer", "Sequence: Integer",
          "DirectionPointType: Integer, domain name=DirectionPointType", "StopID: Integer",
          "DisplayText: String (1024.0)", "Azimuth: Real", "ArrivalTime: DateTime",
          "ArrivalUTCOffset: Real", "Name: String (1024.0)", "ExitName: String",
          "AlternateName: String", "IntersectingName: String", "BranchName: String",
          "TowardName: String", "Level: Integer", "ShortVoiceInstruction: String (1024.0)",
          "VoiceInstruction: String (1024.0)"}},
        {"Direction Lines",
         "Multi Line String",
         {"DirectionPointID: Integer", "RouteID: Integer",
          "DirectionLineType: Integer, domain name=DirectionLineType", "Meters: Real",
          "Minutes: Real", "FromLevel: Integer", "ToLevel: Integer"}},
        {"Directions",
         "Multi Point",
         {"RouteID: Integer", "Name: String (1024.0)", "TotalMeters: Real", "TotalMinutes: Real",
          "Directions: Binary", "StartTime: DateTime", "EndTime: DateTime", "StartUTCOffset: Real",
          "EndUTCOffset: Real", "TotalWaitMinutes: Real", "TotalViolationMinutes: Real"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        // The summary option leaves out the features, so what follows the geometry column's line
        // is the field list alone.
        const auto run = OgrInfoOf(std::string("-so '") + c.layer + "'");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        const auto lines = rovadel::test::OutputLines(run.out);
        auto has = [&](const std::string& wanted)
        { return std::find(lines.begin(), lines.end(), wanted) != lines.end(); };
        EXPECT_TRUE(has("FID Column = ObjectID")) << run.out;
        EXPECT_TRUE(has("Geometry Column = Shape")) << run.out;
        EXPECT_TRUE(has(std::string("Geometry: ") + c.geometry)) << run.out;
        // The field lines follow the geometry column's line: "Name: Type (width.precision)"
        // and, for a coded field, its domain.
        std::vector<std::string> fields;
        bool started = false;
        for (const std::string& line : lines)
        {
            if (started)
            {
                std::string f = line;
                // A width and precision of zero mean that no limit is set and are cut out, which
                // is why 6 characters go. "RouteID: Integer (0.0)" becomes "RouteID: Integer",
                // while "(1024.0)" and a domain name behind the type stay.
                const auto width = f.find(" (0.0)");
                if (width != std::string::npos)
                    f.erase(width, 6);
                fields.push_back(f);
            }
            // The flag is set after the line has been handled, so the geometry column's own line
            // is not taken for a field.
            started = started || line == "Geometry Column = Shape";
        }
        // Whole lists are compared, so an additional, missing or misplaced field fails the test
        // just as a wrong type does.
        EXPECT_EQ(fields, c.fields) << run.out;
    }
}

TEST_F(OgrInfo, TheFilePassesSqlitesIntegrityCheck)
{
    const auto run = OgrInfoOf("-sql 'PRAGMA integrity_check'");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    // SQLite answers the check with the single row "ok" when it finds nothing wrong, and ogrinfo
    // prints that row as a field of a result layer.
    EXPECT_NE(run.out.find("integrity_check (String) = ok"), std::string::npos) << run.out;
}
} // namespace
} // namespace rovadel::engine::test
