// Signpost recognition on ASCII maps: the signpost streets table of the network builder, with
// rows adjusted where a case needs it, read through the directions setup.

#include "LandmarkSupport.h"
#include "RouteTablesSupport.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/network/NetworkStore.h"
#include "network/CRVDirTables.h"
#include "route/CSignpostRecognize.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::test
{
namespace
{
// One row of the signpost streets table: a stretch of the map, its positions optionally moved.
struct Street
{
    // Rows with the same sign number form one signpost; the sequence orders its streets, with 1 as
    // the street the sign stands on.
    std::int32_t sign;
    std::int32_t sequence;
    // Two point letters of the map in the direction of the row: "bc" runs from b to c, "cb" covers
    // the same ground the other way.
    std::string stretch;
    // Added to the stretch's own start and end in the units of the edge positions, so 0 leaves the
    // row exactly on the stretch.
    double fromShift = 0.0;
    double toShift = 0.0;
};

// The answer for element k: the signpost id, or nothing.
using Answer = std::optional<std::uint32_t>;

// A test draws its network with Map and Way, calls Open to store and reopen it, then Init and
// Recognize. A test that swaps in its own tables or signposts must do so between Open and Init,
// because Init hands the recognizer whatever these members hold at that moment.
class SignpostsTest : public testing::Test
{
  protected:
    // The network with exactly these street rows.
    void Open(const std::vector<Street>& streets)
    {
        // One signpost is added through the builder so that its description has street rows to
        // replace below. The list must not be empty: at(0) throws otherwise.
        net.Signpost(streets.at(0).stretch, u"", {});
        host::NetworkDescription d = net.Description();
        for (host::ClassDescription& c : d.classes)
        {
            // The other classes keep what the builder wrote, so edges and sources stay consistent
            // with the positions asked for below.
            if (c.name != u"SignpostSeq")
                continue;
            // The builder's own street row goes, otherwise it would take part in recognition
            // beside the listed ones.
            c.rows.clear();
            for (const Street& s : streets)
            {
                // A stretch is found by its two end letters and gives the source, the feature and
                // the positions on it. Two stretches of one way share source and feature and
                // differ only in their positions.
                const NetworkBuilder::Stretch st = net.StretchOf(s.stretch.at(0), s.stretch.at(1));
                c.rows.push_back({{},
                                  {{u"SignpostID", s.sign},
                                   {u"Sequence", s.sequence},
                                   {u"EdgeFCID", st.sourceId},
                                   {u"EdgeFID", st.oid},
                                   {u"EdgeFrmPos", st.from + s.fromShift},
                                   {u"EdgeToPos", st.to + s.toShift}}});
            }
        }
        // GDAL's /vsimem/ files live as long as the process, so each call takes a new number. With
        // a fixed name a later test in the same run would meet the file of an earlier one.
        static std::atomic<int> counter{0};
        const std::string path = "/vsimem/rovadel_signposts_" + std::to_string(++counter) + ".gpkg";
        ComPtr<host::IWorkspace> workspace;
        ASSERT_EQ(S_OK, host::CreateGeoPackageWorkspace(path, workspace.Put()));
        ASSERT_EQ(S_OK, host::WriteNetworkDataset(workspace.Get(), d));
        ASSERT_EQ(S_OK, host::OpenNetworkDatasetFile(path, dataset.Put()));
        // The signposts come from the dataset read back from the file, not from the description,
        // so the fields have passed through storage as in real use.
        CMyUnkPtr<CDirSetupI> setup = SetupOf(dataset.Get());
        ASSERT_TRUE(setup && setup->GetSignPosts(signposts));
        CMyUnkPtr<CRVDirTables> sources = MakeMyUnk<CRVDirTables>();
        sources->CreateSourceTables(dataset.Get());
        tables = sources;
    }

    void Init()
    {
        // A new recognizer for each call, so nothing learned from an earlier route or table
        // carries over.
        recognizer = MakeMyUnk<CSignpostRecognize>();
        recognizer->Init(tables, signposts);
    }

    // The answers for every element of the route.
    std::vector<Answer> Recognize(const std::vector<std::string>& route)
    {
        // Elements are asked for by index on the same path that SetPath received, because
        // recognition looks at the elements that follow as well as at the one given.
        CMyUnkPtr<CPathIm> path = PathOfStretches(net, route);
        recognizer->SetPath(path);
        std::vector<Answer> answers;
        for (std::uint32_t k = 0; k < route.size(); ++k)
        {
            CMyUnkPtr<CPathElementI> element;
            EXPECT_TRUE(path->GetElement(k, element));
            std::uint32_t id = 0;
            // The id counts only when the call returns true. A false answer becomes an empty
            // optional, which keeps "no sign" apart from a sign numbered 0.
            answers.push_back(recognizer->Recognize(k, *element, id) ? Answer(id) : Answer());
        }
        return answers;
    }

    NetworkBuilder net;
    ComPtr<host::INetworkDataset> dataset;
    // Held as the interface so that a test can put a wrapper in its place that changes one answer
    // and forwards the others.
    CMyUnkPtr<CSignPostsI> signposts;
    CMyUnkPtr<CTablesCollI> tables;
    CMyUnkPtr<CSignpostRecognize> recognizer;
};

// A default-constructed optional: no sign is recognized at the element.
const Answer kNone;

// a-b-c is one way (b halfway), the others one way per stretch; a fork at c.
class FollowingStreets : public SignpostsTest
{
  protected:
    FollowingStreets()
    {
        net.Map(R"(
            a---b---c---d---e
                    |
                    x---y
        )");
        // One feature carries both a-b and b-c, so rows and elements on these two stretches have
        // the same feature id and only the positions tell them apart.
        net.Way("abc");
        net.Way("cd");
        net.Way("de");
        net.Way("cx");
        net.Way("xy");
    }
};

struct StreetsCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::vector<Street> streets;
    std::vector<std::string> route;
    // One answer for each element of the route, in order. The vectors are compared whole, so a
    // missing entry fails the case too.
    std::vector<Answer> answers;
};

// The network is built by the base's constructor for each case, since the framework makes a new
// fixture object for every test.
class StreetsCases : public FollowingStreets, public testing::WithParamInterface<StreetsCase>
{
};

TEST_P(StreetsCases, Recognize)
{
    Open(GetParam().streets);
    Init();
    EXPECT_EQ(Recognize(GetParam().route), GetParam().answers);
}

const StreetsCase kStreetsCases[] = {
    {"ASignIsRecognizedAtTheEndOfItsFirstStreet",
     {{1, 1, "bc"}, {1, 2, "cd"}},
     {"ab", "bc", "cd", "de"},
     {kNone, 1u, kNone, kNone}},
    {"AnElementWithoutRowsAnswersFalse",
     {{1, 1, "cd"}, {1, 2, "de"}},
     {"cx", "xy"},
     {kNone, kNone}},
    {"AFirstStreetEndingFiveTenMillionthsAwayCounts",
     {{1, 1, "bc", 0.0, -5e-7}, {1, 2, "cd"}},
     {"bc", "cd"},
     {1u, kNone}},
    {"AFirstStreetEndingTwoMillionthsAwayDoesNot",
     {{1, 1, "bc", 0.0, -2e-6}, {1, 2, "cd"}},
     {"bc", "cd"},
     {kNone, kNone}},
    {"AFirstStreetRunningPastTheElementsEndDoesNot",
     {{1, 1, "ab", 0.0, 0.5}, {1, 2, "cd"}},
     {"ab", "bc", "cd"},
     {kNone, 1u, kNone}},
    {"ARouteTakingAnotherStreetDoesNotFollowTheSign",
     {{1, 1, "bc"}, {1, 2, "cd"}},
     {"bc", "cx"},
     {kNone, kNone}},
    {"ARouteLeavingWhileItsThirdStreetLiesOnTheRouteDoesNotFollow",
     {{1, 1, "bc"}, {1, 2, "cd"}, {1, 3, "de"}},
     {"bc", "cd", "dc", "cd", "de"},
     {kNone, kNone, kNone, kNone, kNone}},
    {"ARouteEndingWhileItFollowsTheSignFollowsIt",
     {{1, 1, "bc"}, {1, 2, "cd"}, {1, 3, "de"}},
     {"bc", "cd"},
     {1u, kNone}},
    {"ARouteFollowingEveryStreetFollowsTheSign",
     {{1, 1, "bc"}, {1, 2, "cd"}, {1, 3, "de"}},
     {"bc", "cd", "de"},
     {1u, kNone, kNone}},
    // Sign 2 has three streets, so the table numbers to 3; sign 1 ends with its second.
    {"ASignWhoseLastStreetWasFollowedIsRecognizedWhenTheRouteTurnsOff",
     {{1, 1, "bc"}, {1, 2, "cd"}, {2, 1, "xy"}, {2, 2, "yx"}, {2, 3, "xc"}},
     {"bc", "cd", "dc", "cx"},
     {1u, kNone, kNone, kNone}},
    {"TheFirstRowLoadedOfTwoSignsOnOneStreetWins",
     {{7, 1, "bc"}, {7, 2, "cd"}, {3, 1, "bc"}, {3, 2, "cd"}},
     {"bc", "cd"},
     {7u, kNone}},
    {"OfTwoSignsOnOneStreetTheOneTheRouteFollowsWins",
     {{7, 1, "bc"}, {7, 2, "cd"}, {3, 1, "bc"}, {3, 2, "cx"}},
     {"bc", "cx"},
     {3u, kNone}},
};

// The last argument names each test after its case instead of its index, so reordering the table
// does not rename tests.
INSTANTIATE_TEST_SUITE_P(Tables,
                         StreetsCases,
                         testing::ValuesIn(kStreetsCases),
                         [](const testing::TestParamInfo<StreetsCase>& param)
                         { return std::string(param.param.name); });

// Twelve stretches in a row, one way each.
class SequenceZero : public SignpostsTest, public testing::WithParamInterface<std::string>
{
  protected:
    // Thirteen points give twelve two-letter stretches, and the route takes them all in order:
    // index 0 is "ab", index 9 "jk", index 10 "kl" and index 11 "lm".
    SequenceZero()
    {
        net.Map("a-b-c-d-e-f-g-h-i-j-k-l-m");
        const std::string points = "abcdefghijklm";
        // Stops one point early because substr(p, 2) needs a following letter; at the last point
        // it would give the single letter "m".
        for (std::size_t p = 0; p + 1 < points.size(); ++p)
        {
            net.Way(points.substr(p, 2));
            route.push_back(points.substr(p, 2));
        }
    }
    std::vector<std::string> route;
};

// The row numbered 0 is looked for among the elements after the sign's street. Here jk has index 9
// and the sign's street index 0, the farthest distance that still counts.
TEST_F(SequenceZero, AStreetEnteredByTheNinthElementAfterTheSignIsFollowed)
{
    Open({{1, 1, "ab"}, {1, 0, "jk"}});
    Init();
    EXPECT_EQ(Recognize(route).at(0), Answer(1u));
}

// One element farther than the test above: kl has index 10, so the sign is not followed. The two
// tests together fix the limit at nine.
TEST_F(SequenceZero, AStreetEnteredByTheTenthElementAfterTheSignIsNot)
{
    Open({{1, 1, "ab"}, {1, 0, "kl"}});
    Init();
    EXPECT_EQ(Recognize(route).at(0), kNone);
}

// The row runs from d to c while the route travels c to d at index 2; for a street numbered 0 the
// direction of the row does not matter.
TEST_F(SequenceZero, AStreetEnteredFromItsOtherEndIsFollowedToo)
{
    Open({{1, 1, "ab"}, {1, 0, "dc"}});
    Init();
    EXPECT_EQ(Recognize(route).at(0), Answer(1u));
}

// The first recognition proves that the sign would be found, so the false answer after Clear comes
// from the forgotten state and not from the data.
TEST_F(SequenceZero, ClearForgetsTheRouteAndResetsTheStreetsTable)
{
    Open({{1, 1, "ab"}, {1, 0, "cd"}});
    Init();
    EXPECT_EQ(Recognize(route).at(0), Answer(1u));
    recognizer->Clear();
    // This path only supplies an element equal to the one recognized before. It is deliberately
    // not given to SetPath, so the recognizer has no route to look along.
    CMyUnkPtr<CPathIm> path = PathOfStretches(net, route);
    CMyUnkPtr<CPathElementI> element;
    ASSERT_TRUE(path->GetElement(0, element));
    std::uint32_t id = 0;
    EXPECT_FALSE(recognizer->Recognize(0, *element, id));
}

// "Ramps" is a second edge source; its table is missing from the source tables, as when its
// feature class cannot be opened. Its feature 1 shares the object id of the signed street a-b.
TEST_F(SignpostsTest, AnElementOfASourceWithoutSourceTableCarriesNoSignInsteadOfThrowing)
{
    // The ramp d-b joins at b, so the route "db", "bc" leaves the ramp onto the sign's second
    // street. If features were matched by object id alone, the ramp would pass for the signed
    // street a-b.
    net.Map(R"(
        a---b---c
            |
            d
    )");
    net.Way("ab");
    net.Way("bc");
    net.Way("db", Tags().Source(u"Ramps"));
    Open({{1, 1, "ab"}, {1, 2, "bc"}});
    CMyUnkPtr<TestTablesColl> streetsOnly = MakeMyUnk<TestTablesColl>();
    CMyUnkPtr<CTableI> streets;
    // Source 1 holds the streets. Only its table is copied into the new collection, so a lookup
    // for the ramps' source finds nothing.
    ASSERT_TRUE(tables->GetTable(1, streets));
    streetsOnly->Add(1, streets);
    // Must come before Init, which passes this collection on.
    tables = streetsOnly;
    Init();
    // The ramp has no table and bc is only the second street of the sign, so neither answers.
    EXPECT_EQ(Recognize({"db", "bc"}), (std::vector<Answer>{kNone, kNone}));
    // The same recognizer then still finds the sign on a-b, so the missing table costs only the
    // elements of its own source.
    EXPECT_EQ(Recognize({"ab", "bc"}), (std::vector<Answer>{1u, kNone}));
}

TEST_F(SignpostsTest, AStreetsTableWithoutAFieldFailsTheInitialisation)
{
    net.Map("a-b-c");
    net.Way("ab");
    net.Way("bc");
    Open({{1, 1, "ab"}, {1, 2, "bc"}});
    // The setup names a field the table does not have.
    struct Renamed : CSignPostsI
    {
        // The real signposts; everything except the one changed name is answered by them.
        CMyUnkPtr<CSignPostsI> inner;
        std::uint32_t GetLastSequence() override { return inner->GetLastSequence(); }
        std::uint32_t GetFirstSequence() override { return inner->GetFirstSequence(); }
        bool GetStreetsTable(CMyUnkPtr<CTableI>& table) override
        {
            return inner->GetStreetsTable(table);
        }
        bool GetName(std::uint32_t index, const char16_t*& text) override
        {
            // Only the name at index 1 is changed, to one that is not a field of the stored table.
            // The text is a literal, so the pointer handed out stays valid.
            if (index == 1)
            {
                text = u"Seq";
                return true;
            }
            return inner->GetName(index, text);
        }
    };
    CMyUnkPtr<Renamed> renamed = MakeMyUnk<Renamed>();
    renamed->inner = signposts;
    recognizer = MakeMyUnk<CSignpostRecognize>();
    // The failure is expected from Init itself, before a route is set, so a table that does not
    // fit is found early and not at the first element.
    ExpectRuntimeError([&] { recognizer->Init(tables, renamed); }, "Generic exception");
}
// A streets table that answers a count of 0, as one does when it cannot count: its signs are still
// read, and a table that cannot be read still fails the route.
TEST_F(SignpostsTest, AStreetsTableThatCannotCountIsStillRead)
{
    net.Map("a-b-c");
    net.Way("ab");
    net.Way("bc");
    Open({{1, 1, "ab"}, {1, 2, "bc"}});
    struct Uncounted : CountingTable
    {
        using CountingTable::CountingTable;
        // Only this plain count is changed here; the Counted table further down overrides
        // CountRecords, the call that can say whether it counted.
        std::uint32_t GetRecordCount() override { return 0; }
    };
    struct UncountedStreets : CSignPostsI
    {
        CMyUnkPtr<CSignPostsI> inner;
        // Kept by its concrete type so that the test can switch refuseSelect on after Init.
        CMyUnkPtr<Uncounted> table;
        std::uint32_t GetLastSequence() override { return inner->GetLastSequence(); }
        std::uint32_t GetFirstSequence() override { return inner->GetFirstSequence(); }
        bool GetStreetsTable(CMyUnkPtr<CTableI>& streets) override
        {
            streets = table;
            return true;
        }
        bool GetName(std::uint32_t index, const char16_t*& text) override
        {
            return inner->GetName(index, text);
        }
    };
    // Fetched from the real signposts before they are replaced, since the wrapper would answer
    // with its own table.
    CMyUnkPtr<CTableI> streets;
    ASSERT_TRUE(signposts->GetStreetsTable(streets));
    CMyUnkPtr<UncountedStreets> uncounted = MakeMyUnk<UncountedStreets>();
    // Must be set before signposts is pointed at the wrapper; afterwards the wrapper would forward
    // to itself without end.
    uncounted->inner = signposts;
    uncounted->table = MakeMyUnk<Uncounted>(streets);
    signposts = uncounted;
    Init();
    EXPECT_EQ(Recognize({"ab", "bc"}), (std::vector<Answer>{1u, kNone}));
    // The recognizer is not initialised again, so the error shows that the table is read anew for
    // a route and not only once in Init.
    uncounted->table->refuseSelect = true;
    ExpectRuntimeError([&] { Recognize({"ab", "bc"}); }, "Generic exception");
}

// The signposts of another setup with their streets table replaced.
struct ReplacedStreets : CSignPostsI
{
    CMyUnkPtr<CSignPostsI> inner;
    // Must be set before the recognizer asks for the streets; it is handed out as it is.
    CMyUnkPtr<CTableI> table;
    std::uint32_t GetLastSequence() override { return inner->GetLastSequence(); }
    std::uint32_t GetFirstSequence() override { return inner->GetFirstSequence(); }
    bool GetStreetsTable(CMyUnkPtr<CTableI>& streets) override
    {
        streets = table;
        return true;
    }
    bool GetName(std::uint32_t index, const char16_t*& text) override
    {
        return inner->GetName(index, text);
    }
};

// A streets table that says it counted its rows: counted empty, it is not selected from at all
// (no element carries a sign, and a select it would refuse fails nothing); counted with rows, it
// is read as before.
TEST_F(SignpostsTest, AStreetsTableCountedEmptyIsNotSelectedFrom)
{
    net.Map("a-b-c");
    net.Way("ab");
    net.Way("bc");
    Open({{1, 1, "ab"}, {1, 2, "bc"}});
    CMyUnkPtr<CTableI> streets;
    ASSERT_TRUE(signposts->GetStreetsTable(streets));
    // Starts at a value the table cannot have, so a call that returns true without writing the
    // count is noticed.
    std::uint32_t stored = 99;
    ASSERT_TRUE(streets->CountRecords(stored));
    EXPECT_EQ(stored, 2u);

    struct Counted : CountingTable
    {
        using CountingTable::CountingTable;
        bool CountRecords(std::uint32_t& count) override
        {
            // Reads the member at each call, so the test can change the count between routes
            // without a new table.
            count = rows;
            return true;
        }
        std::uint32_t rows = 0;
    };
    CMyUnkPtr<ReplacedStreets> replaced = MakeMyUnk<ReplacedStreets>();
    replaced->inner = signposts;
    CMyUnkPtr<Counted> counted = MakeMyUnk<Counted>(streets);
    replaced->table = counted;
    signposts = replaced;
    Init();

    // Set after Init and before the first route: the count that matters is the one given when a
    // route is read.
    counted->rows = 2;
    EXPECT_EQ(Recognize({"ab", "bc"}), (std::vector<Answer>{1u, kNone}));
    // The clauses record the selects made. Seeing some here gives the empty list at the end its
    // meaning, as it shows that a select would have been noticed.
    EXPECT_FALSE(counted->clauses.empty());

    // Emptied so that the last check sees only the second route's selects.
    counted->clauses.clear();
    counted->rows = 0;
    counted->refuseSelect = true;
    EXPECT_EQ(Recognize({"ab", "bc"}), (std::vector<Answer>{kNone, kNone}));
    EXPECT_TRUE(counted->clauses.empty());
}
} // namespace
} // namespace rovadel::test
