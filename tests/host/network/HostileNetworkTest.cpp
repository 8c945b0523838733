// Stored networks damaged by hand or by a tool: values that no evaluator, solver or caller can use
// refuse the open, and the message names the table, the row and the field. They used to open, and
// then to read as garbage, to give wrong lengths ("387.3 miles" for 387 m), or to overflow a cast.

#include "host/geodatabase/GeoPackage.h"
#include "host/network/NetworkStore.h"
#include "support/network/GeoPackageSql.h"
#include "support/network/NetworkBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rovadel::host::test
{
namespace
{
using rovadel::test::BindSqlValues;
using rovadel::test::ExecuteGeoPackageSql;
using rovadel::test::NetworkBuilder;
using rovadel::test::Tags;

// Builds a small sound network, damages one thing in it per case and checks that opening the file
// fails with a message pointing at the damage. A case works in one of two places: it edits the
// NetworkDescription before the file is written, or it runs SQL on the finished file. Both paths
// meet in WriteSpoilAndOpen, which hands back the open's result and error text. The cases count on
// the order of the ways here: the first is Streets row 1, the second row 2.
NetworkBuilder Town()
{
    NetworkBuilder net;
    net.Map(R"(
    n
    |
w---c---e
    |
    s
)",
            25.0);
    net.Way("wce", Tags().Name(u"Main Street").Ref(u"12").Speed(50));
    net.Way("ncs", Tags().Name(u"Cross Street").OneWay("FT").Speed(30));
    return net;
}

// Holds only the result and the message, since the dataset opened for them is released when
// WriteSpoilAndOpen returns.
struct Opened
{
    HRESULT hr = E_FAIL;
    std::string message;
};

// Writes the description to a new in-memory file, runs the statements on it and opens it.
Opened WriteSpoilAndOpen(const NetworkDescription& d, const std::vector<std::string>& statements)
{
    // The counter gives each call its own path, so a file left in memory by an earlier case is
    // neither reopened nor written over.
    static int counter = 0;
    const std::string path = "/vsimem/hostile_network_" + std::to_string(++counter) + ".gpkg";
    {
        // The inner block drops this workspace reference before the SQL changes the file and
        // before the file is opened again by its path.
        ComPtr<IWorkspace> workspace;
        // The function returns a value, so it must use EXPECT; gtest's ASSERT macros compile only
        // in functions returning void.
        EXPECT_EQ(S_OK, CreateGeoPackageWorkspace(path, workspace.Put()));
        EXPECT_EQ(S_OK, WriteNetworkDataset(workspace.Get(), d)) << LastNetworkError();
    }
    // An UPDATE whose WHERE matches no row is no SQL error, so a mistyped key or name shows up
    // only later, when the open succeeds against expectation.
    for (const std::string& sql : statements)
        EXPECT_EQ(ExecuteGeoPackageSql(path, sql), "") << sql;
    ComPtr<INetworkDataset> dataset;
    Opened opened;
    opened.hr = OpenNetworkDatasetFile(path, dataset.Put());
    opened.message = LastNetworkError();
    return opened;
}

std::string Setting(const char* key, const char* value)
{
    // The values are listed in the order of the question marks, so the value comes before the key,
    // the reverse of the parameters.
    return BindSqlValues("UPDATE network_settings SET Value = ? WHERE Key = ?", {value, key});
}

TEST(HostileNetworkTest, UnusableStoredValuesRefuseTheOpenNamingTableRowAndField)
{
    // Either statements or spoil may be empty. Every string in mentioned must occur in the
    // message, so a text can be split to leave a part open, such as the row number in
    // network_evaluators.
    struct Case
    {
        const char* what;
        std::vector<std::string> statements;
        std::function<void(NetworkDescription&)> spoil;
        std::vector<std::string> mentioned;
    };
    // Numbers in the messages are matched as they are reported back: 1e20 appears as 1.0e+20. The
    // literal 9e999 is too large for a double, so SQLite stores infinity, which is how a case gets
    // a value that is not finite.
    const std::vector<Case> cases = {
        {"a mode beyond 32 bits",
         {Setting("Mode", "1e20")},
         {},
         {"network_settings row 3, field Value: the setting Mode is \"1.0e+20\", not a whole "
          "number"}},
        {"a stamp beyond 32 bits", {Setting("Stamp", "-3e9")}, {}, {"the setting Stamp"}},
        {"an element geometry that is no number",
         {Setting("ElementGeometry", "yes")},
         {},
         {"the setting ElementGeometry is \"yes\""}},
        {"unknown default length units",
         {Setting("DefaultLengthUnits", "77")},
         {},
         {"default length units", "code 77, which is no unit of length"}},
        {"default length units in minutes",
         {Setting("DefaultLengthUnits", "21")},
         {},
         {"code 21, which is no unit of length"}},
        {"an attribute of unknown units",
         {"UPDATE network_attributes SET Units = 77 WHERE Name = 'Minutes'"},
         {},
         {"attribute Minutes has the unknown units code 77"}},
        {"a length attribute in minutes",
         {"UPDATE network_attributes SET Units = 21 WHERE Name = 'Length'"},
         {},
         {"the length attribute Length has the units code 21, which is no unit of length"}},
        {"a time attribute in metres",
         {"UPDATE network_attributes SET Units = 9 WHERE Name = 'Minutes'"},
         {},
         {"the time attribute Minutes has the units code 9, which is no unit of time"}},
        {"a source id beyond 32 bits",
         {"UPDATE network_sources SET SourceID = 1e20"},
         {},
         {"network_sources row 1, field SourceID: the whole-number field holds 1.0e+20, which is "
          "no whole number from -2147483648 to 2147483647"}},
        {"a fraction in a whole-number field",
         {"UPDATE network_sources SET ElementType = 2.5"},
         {},
         {"network_sources row 1, field ElementType: the whole-number field holds 2.5"}},
        {"an attribute id that is not finite",
         {"UPDATE network_attributes SET AttributeID = 9e999 WHERE Name = 'Length'"},
         {},
         {"network_attributes row 1, field AttributeID: the whole-number field holds Inf"}},
        {"a constant that is not finite",
         {"UPDATE network_evaluators SET Number = -9e999 WHERE Kind = 'time'"},
         {},
         {"network_evaluators row", "field Number: -inf is not a finite number"}},
        {"text in a number field of the streets",
         {"UPDATE Streets SET KPH = 'abc' WHERE OBJECTID = 2"},
         {},
         {"Streets row 2, field KPH: the number field holds the text \"abc\" (the attribute "
          "Minutes reads it)"}},
        {"a speed that is not finite",
         {"UPDATE Streets SET KPH = 9e999 WHERE OBJECTID = 1"},
         {},
         {"Streets row 1, field KPH: inf is not a finite number (the attribute Minutes reads it)"}},
        {"a text that is no number in a text field read as a cost",
         {},
         [](NetworkDescription& d)
         {
             // This cost attribute is what makes the text in Ref matter, because its field
             // evaluator reads Ref as a number. Without such a reader, a Ref like "twelve" does
             // not stop the open.
             d.attributes.push_back({20,
                                     u"Toll",
                                     kUsageCost,
                                     kDataDouble,
                                     kUnitsUnknown,
                                     {},
                                     {{0, 0, u"field", u"Ref", 0.0}}});
             // Index 1 is the street with OBJECTID 2. The first street keeps "12", which reads as
             // a number, so the message must name row 2. The loop only replaces an entry that is
             // already there.
             for (auto& [field, value] : d.classes[0].rows[1].values)
                 if (field == u"Ref")
                     value = std::u16string(u"twelve");
         },
         {"Streets row 2, field Ref: \"twelve\" is not a finite number (the attribute Toll reads "
          "it)"}},
        {"coordinates beyond the earth",
         {},
         [](NetworkDescription& d)
         {
             // Both values are finite doubles, so a test for infinity alone would pass them, yet
             // their difference of 3.4e308 overflows. The limit of 1e+10 catches each one alone,
             // and row 1 is the one reported.
             d.classes[0].rows[0].parts[0].front().first = 1.7e308;
             d.classes[0].rows[1].parts[0].back().first = -1.7e308;
         },
         {"Streets row 1, field Shape: the coordinate 1.7e+308 is not a finite number of at most "
          "1e+10 in magnitude"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh description for each case keeps one case's damage out of the next.
        NetworkDescription d = Town().Description();
        if (c.spoil)
            c.spoil(d);
        const Opened opened = WriteSpoilAndOpen(d, c.statements);
        EXPECT_EQ(opened.hr, E_INVALIDARG);
        for (const std::string& part : c.mentioned)
            EXPECT_NE(opened.message.find(part), std::string::npos) << opened.message;
    }
    // The sound network opens, and so do the values a network may hold: NULL, a whole number
    // stored as text, a boolean read from a text.
    const std::vector<std::string> sound = {
        "UPDATE Streets SET KPH = NULL WHERE OBJECTID = 1",
        Setting("Mode", " 3 "),
        "UPDATE network_settings SET Value = '' WHERE Key = 'Stamp'"};
    // All three statements run on one file. This shows that the refusals above come from the
    // values and not from Town or from updating the file: a null KPH opens where 'abc' does not,
    // and blanks around the 3 are accepted.
    EXPECT_EQ(WriteSpoilAndOpen(Town().Description(), sound).hr, S_OK);
}
} // namespace
} // namespace rovadel::host::test
