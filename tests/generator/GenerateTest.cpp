// Generate over drawn maps: the five stages with their timing lines, progress positions, cancels at
// every point where a run asks, failures and their codes, the clean-up that ends every run, and
// which changes make the next run rebuild.

#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkWrap.h"
#include "core/CStringCache.h"
#include "core/dirgen_data_error.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopI.h"
#include "generator/CDirectionsI.h"
#include "generator/CGenericBrkI.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "network/CCustomDataSourceI.h"
#include "network/CDataSourceCollection.h"
#include "network/CTableI.h"
#include "pipeline/CDirGeneratorIm.h"
#include "pipeline/CDirSimpleBreaker.h"
#include "pipeline/RunReports.h"
#include "platform/com/HResult.h"
#include "platform/win/System.h"
#include "support/config/StyleBuilder.h"
#include "support/core/ScopedThreadLocale.h"
#include "support/generator/MapRoute.h"
#include "support/generator/RouteDirectionsStyle.h"
#include "support/network/NetworkBuilder.h"
#include "support/platform/TempFolder.h"
#include "support/route/ForwardingDirectionsNetwork.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::DirectionsFileBuilder;
using rovadel::test::ForwardingDirectionsNetwork;
using rovadel::test::MapRoute;
using rovadel::test::NetworkBuilder;
using rovadel::test::RouteDirectionsLanguage;
using rovadel::test::RouteDirectionsStyle;
using rovadel::test::StyleBuilder;
using rovadel::test::Tags;
using rovadel::test::TempFolder;
using rovadel::test::ToUtf16;
using rovadel::test::ToUtf8;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// A breaker that answers true from its question number `from` on (0: never), counting questions.
class CountingBreaker final : public CGenericBrkI
{
  public:
    // With 0 the breaker never cancels and only counts, which is how a test learns how many
    // questions a whole run asks.
    explicit CountingBreaker(std::uint32_t from = 0) : m_from(from) {}
    bool IsCancelled() override
    {
        ++questions;
        // Once reached, the answer stays true for each later question, as with a user who has
        // pressed cancel.
        return m_from != 0 && questions >= m_from;
    }
    void StartProgress(std::int32_t, std::int32_t, std::int32_t) override {}
    void SetProgressMessage(const char16_t*) override {}
    void StepProgress() override {}
    std::uint32_t questions = 0;

  private:
    std::uint32_t m_from;
};

class RecordingProgress final : public CDirProgressI
{
  public:
    // low may be larger than high: one case passes an inverted range on purpose.
    RecordingProgress(std::uint32_t low, std::uint32_t high) : m_low(low), m_high(high) {}
    void GetRange(std::uint32_t& low, std::uint32_t& high) override
    {
        low = m_low;
        high = m_high;
    }
    void SetPosition(std::int32_t position) override { positions.push_back(position); }
    std::vector<std::int32_t> positions;

  private:
    std::uint32_t m_low;
    std::uint32_t m_high;
};

// A data-source table that counts its resets (its other requests answer nothing).
class CountingTable : public CTableI
{
  public:
    std::uint32_t GetFieldCount() override { return 0; }
    bool GetField(std::uint32_t, CMyUnkPtr<CAttFieldI>&) override { return false; }
    bool FindField(const char16_t*, std::uint32_t&) override { return false; }
    std::uint32_t GetRecordCount() override { return 0; }
    bool Reserved1() override { return false; }
    bool Reserved2() override { return false; }
    bool GetRecord(const std::uint32_t&, CMyUnkPtr<CRecordI>&) override { return false; }
    bool
    SelectInExtent(std::uint32_t, const SEnvelopeF64&, double, CMyUnkPtr<CRecBrowserI>&) override
    {
        return false;
    }
    bool Select(const char16_t*, CMyUnkPtr<CRecBrowserI>&) override { return false; }
    bool GetValueColumn(std::uint32_t, CMyUnknownIPtr&) override { return false; }
    // The one request that matters here: its count shows whether the clean-up at the end of a run
    // reached the data sources.
    void Reset() override { ++resets; }
    std::uint32_t GetClassId() override { return 0; }
    std::uint32_t GetSourceId() override { return 0; }
    std::uint32_t resets = 0;
};

// The stage names of the timing lines, "ZT: name" and "RV: name" in order; a line of another
// form is kept whole so that it shows.
Lines TimingLines(const std::u16string& text)
{
    Lines lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::string line = ToUtf8(std::u16string_view(text).substr(start, end - start));
        // Steps over the line break. After a last line without one, start lies past the text and
        // the loop ends.
        start = end + 1;
        // Other debug output in the captured text is not a timing line and is dropped.
        if (line.rfind("ZT: ", 0) != 0 && line.rfind("RV: ", 0) != 0)
            continue;
        // The number of milliseconds differs from run to run, so it is cut off, but only when
        // digits alone follow " = " up to the end: "ZT: DirFacts = 12" becomes "ZT: DirFacts". A
        // negative number or trailing words leave the line whole, and the comparison then fails
        // and shows it.
        const std::size_t equals = line.find(" = ");
        const bool digits = equals != std::string::npos && equals + 3 < line.size() &&
                            line.find_first_not_of("0123456789", equals + 3) == std::string::npos;
        lines.push_back(digits ? line.substr(0, equals) : line);
    }
    return lines;
}

// Each finished stage writes its time twice, first under ZT and then under RV, so five stages give
// ten lines.
Lines StagesOf(const std::vector<std::string>& names)
{
    Lines lines;
    for (const std::string& name : names)
    {
        lines.push_back("ZT: " + name);
        lines.push_back("RV: " + name);
    }
    return lines;
}

// A null list gives an empty text. Strings that are absent or hold no text are left out together
// with their separator.
std::string TextsOf(CLngTextI* texts)
{
    std::string joined;
    const std::uint32_t count = texts != nullptr ? texts->GetCount() : 0;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        CMyUnkPtr<CLngStringI> string;
        if (!texts->GetString(k, string) || !string || string->GetText() == nullptr)
            continue;
        if (!joined.empty())
            joined += " | ";
        joined += ToUtf8(string->GetText());
    }
    return joined;
}

// The directions as lines: "summary: ..." then one line per item with its texts.
Lines DirectionsLines(const CMyUnkPtr<CDirectionsI>& directions)
{
    // Null directions give no lines at all, while existing ones give at least the summary line. An
    // empty result therefore means that there are no directions.
    Lines lines;
    if (!directions)
        return lines;
    CMyUnkPtr<CLngTextI> summary;
    directions->GetTexts(summary);
    lines.push_back("summary: " + TextsOf(summary.Get()));
    std::uint32_t count = 0;
    directions->GetItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirItemI> item;
        directions->GetItem(static_cast<std::int32_t>(i), item);
        CMyUnkPtr<CDirManeuverInfoI> maneuver;
        CMyUnkPtr<CLngTextI> texts;
        // An item without maneuver texts still adds an empty line, so the number of lines is the
        // number of items plus one.
        if (item && item->GetManeuverInfo(maneuver) && maneuver)
            maneuver->GetTexts(texts);
        lines.push_back(TextsOf(texts.Get()));
    }
    return lines;
}

// A street a to c, a street c to e, and a street e to g: name changes at c and e, where First
// and Second Avenue cross.
class Generate : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The fixture sets the thread's locale itself and stops here if that fails, so the tests
        // do not run under the machine's own locale.
        ASSERT_TRUE(m_threadLocale.Ok());
        m_net.Map(R"(
      x     u
      |     |
a--b--c--d--e--f--g
      |     |
      y     v
)",
                  10.0);
        m_net.Way("abc", Tags().Name(u"Main"));
        m_net.Way("cde", Tags().Name(u"Oak"));
        m_net.Way("efg", Tags().Name(u"Elm"));
        m_net.Way("xcy", Tags().Name(u"First Avenue"));
        m_net.Way("uev", Tags().Name(u"Second Avenue"));
        m_route.emplace(m_net);
        ASSERT_TRUE(m_route->IsReady());
        // Wraps the route's own network, so that tests can count how often a run configures and
        // resets it and can make a value read throw.
        m_network = MakeMyUnk<ForwardingDirectionsNetwork>(
            CMyUnkPtr<CDirectionsNetworkI>(m_route->NetworkPtr()));
        // Walking is marked as not the default, so a generator that has not been told a style
        // speaks as Driving: "Drive onto", not "Walk onto".
        Load(DirectionsFileBuilder()
                 .Style(RouteDirectionsStyle("Driving", "DriveOnto"))
                 .AddStyle(RouteDirectionsStyle("Walking", "WalkOnto").Default("no")));
        m_table = MakeMyUnk<CountingTable>();
        CMyUnkPtr<CDeferredAoDataSourceCollI> sources = CreateDeferredDataSourceCollection();
        sources->SetDataSource(CreateCustomDataSource(u"SIGNPOSTS", CMyUnkPtr<CTableI>(m_table)));
        m_sources = sources;
    }

    // Writes both files and reads them back through the real loader. A test may call it again to
    // replace the configuration, but must do so before MakeGenerator, which hands over whatever
    // m_config holds at that time.
    void Load(const DirectionsFileBuilder& file)
    {
        const auto directions = m_folder.Write("directions.xml", file.Build());
        const auto resources = m_folder.Write("resources.xml", RouteDirectionsLanguage());
        // Without this release, a load that sets nothing would leave the old configuration in
        // place and pass the check below.
        m_config.Release();
        LoadDirectionsConfig(ToUtf16(directions.string()).c_str(),
                             ToUtf16(resources.string()).c_str(), m_config);
        ASSERT_TRUE(m_config);
    }

    // A new generator over the configuration, the forwarding network and the data sources.
    CMyUnkPtr<CDirGeneratorIm> MakeGenerator()
    {
        // A new generator builds its objects in its first run, so each one adds a configure call
        // on the shared network. Tests that look for a rebuild therefore stay with one generator
        // and compare counts.
        CMyUnkPtr<CDirGeneratorIm> generator = MakeMyUnk<CDirGeneratorIm>();
        EXPECT_TRUE(generator->Initialize(m_config));
        generator->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>(m_network));
        generator->SetDataSources(m_sources);
        return generator;
    }

    // One run with the timing lines it writes.
    std::uint32_t Run(CDirGeneratorIm& generator,
                      CGenericBrkI* breaker = nullptr,
                      CDirProgressI* progress = nullptr)
    {
        // The capture lasts for one run, and m_timing is overwritten each time, so it describes
        // the latest run only.
        rovadel::win::DebugOutputCapture capture;
        const std::uint32_t code =
            generator.Generate(CMyUnkPtr<CPathI>(m_route->Path()), breaker, progress);
        m_timing = TimingLines(capture.Text());
        return code;
    }

    // GetDirections answers a pointer to the held pointer, or null when the path holds none; both
    // that and a held null pointer give an empty list.
    Lines PathDirections() const
    {
        const CMyUnkPtr<CDirectionsI>* held = m_route->Path()->GetDirections();
        return held != nullptr ? DirectionsLines(*held) : Lines{};
    }
    // For comparing identity: equal pointers show that the path kept the same object, where equal
    // texts could also come from a new one.
    const CDirectionsI* HeldDirections() const
    {
        const CMyUnkPtr<CDirectionsI>* held = m_route->Path()->GetDirections();
        return held != nullptr ? held->Get() : nullptr;
    }

    // Members are destroyed in reverse order, so the locale declared first outlasts the others,
    // and the drawn map outlasts the route built on it.
    rovadel::test::ScopedThreadLocale m_threadLocale{"en", "US"};
    TempFolder m_folder;
    NetworkBuilder m_net;
    std::optional<MapRoute> m_route;
    CMyUnkPtr<ForwardingDirectionsNetwork> m_network;
    CMyUnkPtr<CDirConfigI> m_config;
    CMyUnkPtr<CountingTable> m_table;
    CMyUnkPtr<CDataSourceCollection> m_sources;
    Lines m_timing;
};

// The lines of a run that finishes each stage. A stage writes its lines when it ends, so a run
// that stops early has a shorter list.
const Lines kAllStages =
    StagesOf({"DirConfig1", "DirConfig2", "DirFacts", "DirRecognize", "DirFillItems"});

// The bar in the route's letters puts a stop at e, so the directions have two legs, and e appears
// both as the end of the first and as the start of the second.
TEST_F(Generate, RunsTheFiveStagesAndHandsTheDirectionsToThePath)
{
    m_route->Walk("abcde|fg");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    RecordingProgress progress(0, 1000);
    EXPECT_EQ(Run(*generator, nullptr, &progress), kGenerateSucceeded);
    EXPECT_EQ(m_timing, kAllStages);
    // The positions are 0, 5, 85, 90, 95 and 100 percent of the range. With a range of 1000 that
    // gives 50 after the first step and 850 after the long one.
    EXPECT_THAT(progress.positions, ElementsAre(0, 50, 850, 900, 950, 1000));
    EXPECT_THAT(PathDirections(), ElementsAre("summary: Your route", "Start at a",
                                              "Drive onto the next street past First Avenue",
                                              "Stop at e", "Start at e", "Stop at g"));
    EXPECT_EQ(m_network->ConfigureCount(), 1u);
    EXPECT_EQ(m_network->ResetCount(), 1u);
    EXPECT_EQ(m_table->resets, 1u);
    ASSERT_TRUE(generator->GetStringCache());
    // The cache outlives the run but is emptied by the clean-up, so no strings are carried over
    // into the next run.
    EXPECT_EQ(generator->GetStringCache()->GetCount(), 0u);
}

// Takes the stops a, e and g through the solver instead of walking the letters. The expected lines
// equal those of the walked route, so a difference points to how the route is read in, not to the
// wording.
TEST_F(Generate, SolvedRouteReadThroughTheRouteInputSaysWhatTheDrawnRouteSays)
{
    m_route->Solve("aeg");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    EXPECT_EQ(Run(*generator, nullptr, nullptr), kGenerateSucceeded);
    EXPECT_THAT(PathDirections(), ElementsAre("summary: Your route", "Start at a",
                                              "Drive onto the next street past First Avenue",
                                              "Stop at e", "Start at e", "Stop at g"));
}

TEST_F(Generate, ProgressPositionsLieInsideTheSinksRange)
{
    struct Case
    {
        std::uint32_t low;
        std::uint32_t high;
        std::vector<std::int32_t> positions;
    };
    // Each position is low plus the percentage of the width: 85 percent of 200 to 300 is 285.
    const Case cases[] = {
        {0, 100, {0, 5, 85, 90, 95, 100}},
        {200, 300, {200, 205, 285, 290, 295, 300}},
        // An inverted range is the single position at its high end.
        {300, 200, {200, 200, 200, 200, 200, 200}},
    };
    m_route->Walk("abc");
    // One generator serves all the cases, so the later runs find their objects already built and
    // must still report the same positions.
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        RecordingProgress progress(c.low, c.high);
        EXPECT_EQ(Run(*generator, nullptr, &progress), kGenerateSucceeded);
        EXPECT_EQ(progress.positions, c.positions);
    }
}

TEST_F(Generate, CancelsAtEveryPointKeepTheEarlierDirectionsAndStillCleanUp)
{
    // abcde: 4 elements. The run asks before DirConfig1 (1), DirConfig2 (2), DirFacts (3) and
    // DirRecognize (4); recognition asks before each of the indices 0 to 4 and once after (5 to
    // 10); the run asks after recognition (11); the items evaluator before each result (12 on).
    struct Case
    {
        const char* point;
        // The last question's number depends on the route and the style, so it is measured by a
        // full run and not written here.
        std::uint32_t from; // 0: the last question of the run (inside the fill)
        Lines stages;
        std::vector<std::int32_t> positions;
    };
    // The positions of a complete run. A cancel from the second question on reports them too, so
    // the caller's progress still reaches its end; a cancel at the first question misses only the
    // 5.
    const std::vector<std::int32_t> late = {0, 5, 85, 90, 95, 100};
    // A cancel inside recognition still lets DirRecognize write its lines, and one inside the fill
    // still lets DirFillItems do so. A cancel in the items evaluator comes before the fill and
    // leaves DirFillItems out.
    const Case cases[] = {
        {"before DirConfig1", 1, {}, {0, 85, 90, 95, 100}},
        {"before DirConfig2", 2, StagesOf({"DirConfig1"}), {0, 5, 85, 90, 95, 100}},
        {"before DirFacts", 3, StagesOf({"DirConfig1", "DirConfig2"}), late},
        {"before DirRecognize", 4, StagesOf({"DirConfig1", "DirConfig2", "DirFacts"}), late},
        {"inside recognition", 6,
         StagesOf({"DirConfig1", "DirConfig2", "DirFacts", "DirRecognize"}), late},
        {"inside the items evaluator", 12,
         StagesOf({"DirConfig1", "DirConfig2", "DirFacts", "DirRecognize"}), late},
        {"inside the fill", 0, kAllStages, late},
    };
    m_route->Walk("abcde");
    CountingBreaker counting;
    {
        // The count is taken with a new generator because the cases use new ones too, so that both
        // ask the same number of questions.
        CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
        ASSERT_EQ(Run(*generator, &counting), kGenerateSucceeded);
    }
    const Lines earlier = PathDirections();
    // The cases check that these directions survive, which would prove nothing if there were none
    // to begin with.
    ASSERT_FALSE(earlier.empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.point);
        CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
        const CDirectionsI* before = HeldDirections();
        const std::uint32_t resets = m_network->ResetCount();
        const std::uint32_t tableResets = m_table->resets;
        CountingBreaker breaker(c.from != 0 ? c.from : counting.questions);
        RecordingProgress progress(0, 100);
        // A cancelled run answers success, so a caller cannot tell a cancel from a finished run by
        // the code alone.
        EXPECT_EQ(Run(*generator, &breaker, &progress), kGenerateSucceeded);
        EXPECT_EQ(m_timing, c.stages);
        EXPECT_EQ(progress.positions, c.positions);
        EXPECT_EQ(HeldDirections(), before) << "the path keeps its directions";
        // One more than before: the clean-up runs exactly once at every cancel point, even when no
        // stage has started.
        EXPECT_EQ(m_network->ResetCount(), resets + 1);
        EXPECT_EQ(m_table->resets, tableResets + 1);
        // A run cancelled early may not have made a cache yet, so the count is checked only where
        // one exists.
        if (generator->GetStringCache())
        {
            EXPECT_EQ(generator->GetStringCache()->GetCount(), 0u);
        }
    }
}

TEST_F(Generate, CancelledRecognitionOrEvaluationSkipsToTheEndInsteadOfReadingNothing)
{
    // The run must not resolve conflicts over results that a cancel left out, nor merge
    // landmarks or schedule items into items it left out.
    m_route->Walk("abcdefg");
    // The route has 6 elements, so recognition asks for the indices 0 to 6 with questions 5 to 11
    // and once after with 12. 5 and 8 thus cancel at indices 0 and 3, 13 is the run's own question
    // after recognition, and 14 comes before the evaluator's first result.
    for (const std::uint32_t from : {5u, 8u, 13u, 14u})
    {
        SCOPED_TRACE(from);
        CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
        CountingBreaker breaker(from);
        EXPECT_EQ(Run(*generator, &breaker), kGenerateSucceeded);
    }
}

// The thrower is a function rather than an exception object, because the cases throw unrelated
// types, one of them a plain HRESULT number.
struct FailureCase
{
    const char* name;
    std::function<void()> thrower;
    std::uint32_t code;
};

TEST_F(Generate, FailuresAnswerTheirCodesAndStillCleanUp)
{
    const FailureCase cases[] = {
        {"runtime error", [] { throw std::runtime_error("Generic exception"); }, kGenerateFailed},
        {"out of memory", [] { throw std::bad_alloc(); }, kGenerateOutOfMemory},
        {"bad network data", [] { throw dirgen_data_error("bad data"); }, kGenerateBadData},
        // A thrown HRESULT is a failure like the others, cleaned up like them.
        {"thrown HRESULT", [] { throw static_cast<HRESULT>(E_UNEXPECTED); }, kGenerateFailed},
    };
    m_route->Walk("abcde");
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
        const std::uint32_t resets = m_network->ResetCount();
        const std::uint32_t tableResets = m_table->resets;
        // Arms a single throw at the next value read from the network. It is used up by the first
        // run, which is why the same generator can succeed afterwards.
        m_network->ThrowOnNextValue(c.thrower);
        RecordingProgress progress(0, 100);
        EXPECT_EQ(Run(*generator, nullptr, &progress), c.code);
        EXPECT_EQ(m_network->ResetCount(), resets + 1);
        EXPECT_EQ(m_table->resets, tableResets + 1);
        // Unlike a cancelled run, which does report 100.
        EXPECT_NE(progress.positions.back(), 100) << "a failed run does not report its end";
        // The failure came after the objects were built: the next run builds nothing again.
        const std::uint32_t configures = m_network->ConfigureCount();
        EXPECT_EQ(Run(*generator), kGenerateSucceeded);
        EXPECT_EQ(m_network->ConfigureCount(), configures);
    }
}

// The style's network lists only a NAME attribute and no length, which makes DirConfig2 fail. A
// failed rebuild must not count as done: the second run configures the network again, so the count
// is 2.
TEST_F(Generate, NetworkWithoutLengthFailsAndTheNextRunTriesTheRebuildAgain)
{
    Load(DirectionsFileBuilder().Style(
        RouteDirectionsStyle("Driving", "DriveOnto")
            .Network(R"(<Attributes><Attribute name="NAME" origin="source.Name"/></Attributes>)")));
    m_route->Walk("abcde");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    EXPECT_EQ(Run(*generator), kGenerateFailed);
    EXPECT_EQ(m_timing, StagesOf({"DirConfig1"})) << "DirConfig2 fails, so it writes nothing";
    EXPECT_EQ(m_network->ResetCount(), 1u);
    EXPECT_EQ(Run(*generator), kGenerateFailed);
    EXPECT_EQ(m_network->ConfigureCount(), 2u) << "the network change is still recorded";
    EXPECT_EQ(HeldDirections(), nullptr);
}

// Facts can be worked out without stops, so the first three stages finish and write their lines.
// The failure comes before DirRecognize writes its own, and the clean-up still resets the network.
TEST_F(Generate, PathWithoutStopsFails)
{
    m_route->Walk("abcde");
    m_route->Path()->SetStops(CMyUnkPtr<CDirStopsCollI>());
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    EXPECT_EQ(Run(*generator), kGenerateFailed);
    EXPECT_EQ(m_timing, StagesOf({"DirConfig1", "DirConfig2", "DirFacts"}));
    EXPECT_EQ(m_network->ResetCount(), 1u);
    EXPECT_EQ(HeldDirections(), nullptr);
}

// The run is refused before it starts: no timing line, no progress position and, unlike the
// failures above, no reset of the data sources.
TEST_F(Generate, WithoutANetworkAnswersAFailureAndTouchesNothing)
{
    m_route->Walk("abcde");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeMyUnk<CDirGeneratorIm>();
    ASSERT_TRUE(generator->Initialize(m_config));
    generator->SetDataSources(m_sources);
    RecordingProgress progress(0, 100);
    EXPECT_EQ(Run(*generator, nullptr, &progress), kGenerateFailed);
    EXPECT_TRUE(m_timing.empty());
    EXPECT_TRUE(progress.positions.empty());
    EXPECT_EQ(m_table->resets, 0u);
    EXPECT_EQ(HeldDirections(), nullptr);
}

// All five stages still write their lines in the second run, so the timing cannot show that
// nothing was rebuilt. The unchanged configure count and the same token factory object show it.
TEST_F(Generate, SecondRunWithNothingChangedRebuildsNothingAndSaysTheSame)
{
    m_route->Walk("abcde");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    const Lines first = PathDirections();
    const CLngTextGenFactoryI* factory = generator->GetTokenFactory().Get();
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    EXPECT_EQ(m_timing, kAllStages);
    EXPECT_EQ(m_network->ConfigureCount(), 1u);
    EXPECT_EQ(generator->GetTokenFactory().Get(), factory);
    EXPECT_EQ(PathDirections(), first);
}

// The network handed over is the one already set. The call itself marks the change, without
// comparing old and new, so the next run configures again.
TEST_F(Generate, SetNetworkRebuilds)
{
    m_route->Walk("abcde");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    const CLngTextGenFactoryI* factory = generator->GetTokenFactory().Get();
    generator->SetNetwork(CMyUnkPtr<CDirectionsNetworkI>(m_network));
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    EXPECT_EQ(m_network->ConfigureCount(), 2u);
    EXPECT_NE(generator->GetTokenFactory().Get(), factory);
}

TEST_F(Generate, AnotherStyleGivesItsOwnWordingWhileReapplyingTheSameRebuildsNothing)
{
    m_route->Walk("abcde");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    // Four lines are the summary and three items; the one at index 2 is the street change whose
    // wording tells the styles apart.
    ASSERT_EQ(PathDirections().size(), 4u);
    EXPECT_EQ(PathDirections()[2], "Drive onto the next street past First Avenue");

    // Driving is already in use as the default, so naming it again must not mark a change, unlike
    // SetNetwork with the same network.
    ASSERT_TRUE(generator->SetStyleByName(u"Driving"));
    const CLngTextGenFactoryI* factory = generator->GetTokenFactory().Get();
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    EXPECT_EQ(m_network->ConfigureCount(), 1u);
    EXPECT_EQ(generator->GetTokenFactory().Get(), factory);

    ASSERT_TRUE(generator->SetStyleByName(u"Walking"));
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    ASSERT_EQ(PathDirections().size(), 4u);
    EXPECT_EQ(PathDirections()[2], "Walk onto the next street");
    // The first run and the change to Walking make two; reapplying Driving in between added none.
    EXPECT_EQ(m_network->ConfigureCount(), 2u);
}

TEST_F(Generate, RoutesInARowEachSayTheirOwnStopsAndCrossStreets)
{
    // The objects are built in the first run; the second route's texts must still read the
    // second route, not the path of the run that built them.
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    m_route->Walk("abcde");
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    EXPECT_THAT(PathDirections(),
                ElementsAre("summary: Your route", "Start at a",
                            "Drive onto the next street past First Avenue", "Stop at e"));
    // The second route starts at c, so its street change is at e, where Second Avenue crosses. A
    // text still reading the first path would name First Avenue or the stops a and e.
    m_route->Walk("cdefg");
    ASSERT_EQ(Run(*generator), kGenerateSucceeded);
    EXPECT_THAT(PathDirections(),
                ElementsAre("summary: Your route", "Start at c",
                            "Drive onto the next street past Second Avenue", "Stop at g"));
    EXPECT_EQ(m_network->ConfigureCount(), 1u);
}

TEST_F(Generate, SummaryOnlyPlansTheTripAndFillsASummaryWithoutItems)
{
    m_route->Walk("abcde");
    CMyUnkPtr<CDirGeneratorIm> generator = MakeGenerator();
    ASSERT_TRUE(generator->SetMode(kGenModeSummaryOnly));
    EXPECT_EQ(Run(*generator), kGenerateSucceeded);
    // The mode changes what is filled in, not which stages run.
    EXPECT_EQ(m_timing, kAllStages);
    EXPECT_THAT(PathDirections(), ElementsAre("summary: Your route"));
    const CMyUnkPtr<CDirectionsI>* held = m_route->Path()->GetDirections();
    ASSERT_NE(held, nullptr);
    std::uint32_t mode = 0;
    (*held)->GetMode(mode);
    EXPECT_EQ(mode, kGenModeSummaryOnly);
    double length = 0.0;
    (*held)->GetTotalLength(length);
    // a to e spans 12 columns of the map at 10 metres each, so 120 metres, and the total is in
    // miles: 120 / 1609.33 is about 0.0746.
    EXPECT_NEAR(length, 120.0 / 1609.33, 1e-4) << "the route's totals are filled";
}

// Questions pass from inner through outer to caller. The first gets false and the second true;
// from then on inner and outer answer from memory, so the caller has been asked twice in all.
TEST(SimpleBreaker, LatchesTheFirstTrueAnswer)
{
    CountingBreaker caller(2);
    CDirSimpleBreaker outer(&caller);
    CDirSimpleBreaker inner(&outer);
    EXPECT_FALSE(inner.IsCancelled());
    EXPECT_TRUE(inner.IsCancelled());
    EXPECT_TRUE(outer.IsCancelled());
    EXPECT_TRUE(inner.IsCancelled());
    EXPECT_EQ(caller.questions, 2u) << "a latched breaker asks no more";
    // With nobody to ask, a breaker never cancels.
    CDirSimpleBreaker alone(nullptr);
    EXPECT_FALSE(alone.IsCancelled());
}

TEST(StageTimer, WritesTheElapsedMillisecondsTwiceAcrossTheTickWrap)
{
    // Start 5 ms before the 32-bit tick count wraps and end 10 ms after it.
    const std::uint64_t real = GetTickCount64();
    // The next multiple of 2 to the power 32 above the present tick count, the point at which the
    // low 32 bits return to 0.
    const std::uint64_t wrap = ((real >> 32) + 1) << 32;
    // Shifts the clock so that the timer starts at wrap - 5. The later offset puts the end at wrap
    // + 10, so the timer should read about 15 ms plus the real time that passes in between.
    rovadel::win::SetTickCountOffset(wrap - real - 5);
    rovadel::win::DebugOutputCapture capture;
    CDirStageTimer stage(u"DirFacts");
    rovadel::win::SetTickCountOffset(wrap - real + 10);
    stage.End();
    // The offset lasts beyond this test, so it is taken back for whatever runs next in the
    // process.
    rovadel::win::SetTickCountOffset(0);
    const std::u16string text = capture.Text();
    const std::string line = ToUtf8(text.substr(0, text.find(u'\n') + 1));
    EXPECT_EQ(line.rfind("ZT: DirFacts = ", 0), 0u) << line;
    EXPECT_EQ(TimingLines(text), StagesOf({"DirFacts"}));
    // "ZT: DirFacts = " is 15 characters long, and the line ends with the line break, so size - 16
    // characters are left for the digits.
    const std::string number = line.substr(15, line.size() - 16);
    // A difference spoiled by the wrap would be in the billions; the wide limit of 1000 leaves
    // room for a slow machine.
    EXPECT_LT(std::stoul(number), 1000u) << "no wrap-around: " << number;
}
} // namespace
