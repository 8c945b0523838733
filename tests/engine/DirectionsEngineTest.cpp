// The directions engine as a caller drives it, on ASCII-map solves with the installed
// configuration: the largest route measure from the registry, the configuration loaded once (and
// its failures), the string arrays, the class factory, and Generate with its outputs, its cancel
// points, its failures and the per-network entry kept between runs. Every run that handed the
// solve to the network adapter ends with the adapter's source tables reset, failures included.

#include "RVDirectionsEngine.h"

#include "EngineSolveFixture.h"
#include "OutputTablesFixture.h"
#include "agents/AgentFailures.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "com/Module.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "engine/EngineClasses.h"
#include "engine/IRVDirectionsEngine.h"
#include "host/ArrayIds.h"
#include "host/Json.h"
#include "host/SerializationIds.h"
#include "host/ValueArrays.h"
#include "host/geodatabase/Set.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/CancelTracker.h"
#include "host/solver/MessageSink.h"
#include "host/solver/SolverTestSupport.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/RegString.h"
#include "platform/win/Crt.h"
#include "support/config/InstallationFolder.h"
#include "support/geodatabase/TableDump.h"
#include "support/platform/RegistryStore.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
namespace fs = std::filesystem;
using rovadel::test::InstallationFolder;
using rovadel::test::ScopedRegistryStore;
using rovadel::test::TempFolder;

// The answer Generate gives when the selection leaves no route to direct. It is a code of its own,
// apart from E_FAIL, so a caller can tell a needed solve from a broken run.
constexpr HRESULT kNoSolve = MakeHResult(0x80045026u);

// The check does not stop the test, because gtest's ASSERT macros cannot be used in a function
// that returns a value. A failed creation is therefore recorded here and the pointer is returned
// as it stands.
ComPtr<IRVDirectionsEngine> NewEngine()
{
    ComPtr<IRVDirectionsEngine> engine;
    EXPECT_EQ(S_OK, CreateDirectionsEngine(engine.Put()));
    return engine;
}

// Reaches the members that the interface does not offer, such as NetworkEntry and
// SourceTableResets. The downcast is unchecked, so it holds only for an engine made as this class.
// The reference adds no count: the caller's ComPtr must outlive its use.
RVDirectionsEngine& Own(IRVDirectionsEngine* engine)
{
    return *static_cast<RVDirectionsEngine*>(engine);
}

// Copies the array in index order, so a comparison with a vector checks the order as well as the
// content. The count starts at zero, and a get_Count that leaves it alone gives an empty list.
std::vector<std::u16string> Texts(IStringArray* array)
{
    std::vector<std::u16string> texts;
    std::int32_t count = 0;
    array->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        BSTR text = nullptr;
        array->get_Element(i, &text);
        texts.push_back(TakeText(text));
    }
    return texts;
}

// A tracker whose Continue throws on its n-th call (and answers "go on" before).
class ThrowingTracker final : public ComObject<ICancelTracker>
{
  public:
    // Calls are counted from one: with 3, the first two calls of Continue go on and the third
    // throws. The comparison is for equality, so a fourth call would go on again.
    explicit ThrowingTracker(int throwAt) : m_throwAt(throwAt) {}
    HRESULT Cancel() override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    HRESULT put_CancelOnClick(VARIANT_BOOL) override { return S_OK; }
    // Answers success with no progressor, so a run given this tracker has to manage without one.
    HRESULT get_Progressor(IProgressor** progressor) override
    {
        *progressor = nullptr;
        return S_OK;
    }
    HRESULT putref_Progressor(IProgressor*) override { return E_NOTIMPL; }
    HRESULT Continue(VARIANT_BOOL* proceed) override
    {
        // The count rises before the throw, so get_ContinueCount includes the call that threw.
        if (++m_calls == m_throwAt)
            throw std::bad_alloc();
        *proceed = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_CancelOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_CancelAfter(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_ContinueCount(std::int32_t* count) override
    {
        *count = m_calls;
        return S_OK;
    }

  private:
    int m_throwAt;
    int m_calls = 0;
};

// The expected values are 2^31 divided by the stored precision: 2147483648 / 1000 gives
// 2147483.648. With no value, or one that is not a positive whole number, 10000 is the divisor,
// which gives 214748.3648. The text "12abc" must fall back as a whole; read as 12 it would give
// about 178956970.67.
TEST(DirectionsEngineMeasure, RouteMDomainPrecisionGivesTheLargestRouteMeasure)
{
    struct Case
    {
        const char16_t* stored; // null: no value
        double largest;
    } const cases[] = {
        {nullptr, 214748.3648}, {u"1000", 2147483.648}, {u"0", 214748.3648},
        {u"-5", 214748.3648},   {u"many", 214748.3648}, {u"12abc", 214748.3648},
    };
    for (const Case& c : cases)
    {
        // The case without a value carries a null pointer, which cannot be converted to text, so
        // the trace names it "none".
        SCOPED_TRACE(c.stored == nullptr ? "none" : crt::Utf16ToUtf8(c.stored));
        // Each case has its own store, so that a value written for one case cannot decide the
        // next.
        ScopedRegistryStore store;
        if (c.stored != nullptr)
        {
            ASSERT_TRUE(qm::SetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel",
                                         u"RouteMDomainPrecision", c.stored));
        }
        // The engine is made after the value is stored, so the case holds whether the precision is
        // read at creation or on request.
        const ComPtr<IRVDirectionsEngine> engine = NewEngine();
        EXPECT_DOUBLE_EQ(c.largest, Own(engine.Get()).LargestRouteMeasure());
    }
}

TEST(DirectionsEngineClass, TheClassFactoryMakesItAndItAnswersItsFaces)
{
    // The engine's class has to be plugged into the module before the module is asked for its
    // factory.
    ASSERT_EQ(S_OK, PlugEngineClasses());
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, com::GetModuleClassObject(com::CLSID_RVDirectionsEngine,
                                              IidOf<IClassFactory>(), factory.PutVoid()));
    ComPtr<IRVDirectionsEngine> engine;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IidOf<IRVDirectionsEngine>(),
                                            engine.PutVoid()));
    ComPtr<ISupportErrorInfo> support = engine.As<ISupportErrorInfo>();
    ASSERT_TRUE(support);
    // Rich error information is promised for the engine's own interface alone of the two asked
    // about. The parameters are another object's interface, so the engine answers S_FALSE for it,
    // and a query for it gives null.
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsEngine>()));
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsEngineParams>()));
    EXPECT_FALSE(engine.As<IRVDirectionsEngineParams>());
    CLSID classId = GUID_NULL;
    EXPECT_EQ(S_OK, Own(engine.Get()).GetClassID(&classId));
    EXPECT_EQ(com::CLSID_RVDirectionsEngine, classId);
    // A null out pointer, and null parameters for Generate, are answered with E_POINTER instead of
    // being dereferenced. No configuration has to be in place for these answers.
    EXPECT_EQ(E_POINTER, engine->get_AvailableLanguages(nullptr));
    EXPECT_EQ(E_POINTER, engine->Generate(nullptr, nullptr, nullptr));
}

class DirectionsEngineConfiguration : public ::testing::Test
{
  protected:
    // An installation whose directions folder holds copies of the shipped files.
    fs::path Directions()
    {
        // The same path below the root as in the shipped data, so that the engine finds the copies
        // where it looks for the originals.
        const fs::path folder = m_folder.Path() / "Rovadel" / "Directions";
        fs::create_directories(folder);
        return folder;
    }
    // Overwriting is needed because a test puts a broken file in place first and then mends it by
    // copying the shipped one over it.
    static void CopyShipped(const fs::path& folder, const char* name)
    {
        fs::copy_file(fs::path(ROVADEL_INSTALLED_DATA) / "Rovadel" / "Directions" / name,
                      folder / name, fs::copy_options::overwrite_existing);
    }

    // Members are initialised in the order of declaration: the folder must exist before the
    // installation below takes its path, and it is removed after the installation has ended.
    TempFolder m_folder;
    InstallationFolder m_installation{m_folder.Path()};
};

// One engine goes through all three states of the file. This shows that a failed load is not kept:
// the next call reads the folder again, and only a successful load gives the lists.
TEST_F(DirectionsEngineConfiguration, AMissingFileIsNamedAndABrokenOneSaysWhereUntilMended)
{
    const fs::path folder = Directions();
    // With this file present, directions.xml is the one that is missing, so the message can be
    // checked down to its full path.
    CopyShipped(folder, "resources.xml");
    const ComPtr<IRVDirectionsEngine> engine = NewEngine();
    ComPtr<IStringArray> styles;
    EXPECT_EQ(MakeHResult(0x80045029u), engine->get_AvailableStyleNames(styles.Put()));
    EXPECT_FALSE(styles);
    ErrorReport report = TakeErrorInfo();
    EXPECT_EQ(u"Directions configuration file missing [" +
                  (folder / "directions.xml").u16string() + u"].",
              report.description);
    EXPECT_EQ(kEngineIid, report.guid);
    EXPECT_EQ(u"\"tovuRovadel.RVDirectionsEngine\"", report.source);

    // A file that does not parse: E_FAIL, and the parser's place and message.
    {
        std::ofstream broken(folder / "directions.xml");
        broken << "<?xml version=\"1.0\"?>\n<DirectionsConfiguration>\n  <Styles>\n"
                  "</DirectionsConfiguration>\n";
    }
    EXPECT_EQ(E_FAIL, engine->get_AvailableStyleNames(styles.Put()));
    report = TakeErrorInfo();
    // The description is checked as a prefix: rfind from position 0 can match only at the start,
    // so 0 means that it begins with the path and ":4:". The column and the parser's wording are
    // left open.
    ASSERT_TRUE(report.present);
    // "<file>:<line>:<column>: <message>"
    EXPECT_EQ(0u, report.description.rfind((folder / "directions.xml").u16string() + u":4:", 0))
        << crt::Utf16ToUtf8(report.description);

    // Mended, the next call loads it; the lists follow the configuration's order.
    CopyShipped(folder, "directions.xml");
    ASSERT_EQ(S_OK, engine->get_AvailableStyleNames(styles.Put()));
    const std::vector<std::u16string> names = Texts(styles.Get());
    EXPECT_EQ(Own(engine.Get()).StyleNames(), names);
    // This has to stop the test when the list is empty, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(u"Driving", names.front());
    ComPtr<IStringArray> languages;
    ASSERT_EQ(S_OK, engine->get_AvailableLanguages(languages.Put()));
    EXPECT_EQ(Own(engine.Get()).Languages(), Texts(languages.Get()));
}

TEST_F(DirectionsEngineConfiguration, AFailingStringArrayIsAnsweredAndNothingHandedOut)
{
    // The engine is made before the files are copied, which works because the configuration is
    // loaded at the first call that needs it and not at creation.
    const ComPtr<IRVDirectionsEngine> engine = NewEngine();
    const fs::path folder = Directions();
    CopyShipped(folder, "directions.xml");
    CopyShipped(folder, "resources.xml");
    // The host's string array cannot be made: the creation's answer, nothing handed out.
    {
        com::ScopedClassRegistration refusing(
            ids::CLSID_StringArray, u"",
            [](IUnknown*, REFIID, void** ppv)
            {
                *ppv = nullptr;
                return E_OUTOFMEMORY;
            });
        ComPtr<IStringArray> languages;
        EXPECT_EQ(E_OUTOFMEMORY, engine->get_AvailableLanguages(languages.Put()));
        EXPECT_FALSE(languages);
    }
    // The host's own class is back once the scoped one ends.
    ComPtr<IStringArray> languages;
    // The same engine answers again, so the refusal left nothing behind in it that would spoil a
    // later call.
    ASSERT_EQ(S_OK, engine->get_AvailableLanguages(languages.Put()));
    EXPECT_EQ(Own(engine.Get()).Languages(), Texts(languages.Get()));
}

// Generate on the street map: the engine over the installed configuration, the output classes in a GeoPackage of the test's own.
class DirectionsEngineTest : public SolverFixture, public engine::test::OutputTablesFixture
{
  protected:
    // The module's classes registered as the library registers them when it loads (the network's
    // initialized data among them), so that the run creates what a host's run creates.
    void SetUp() override
    {
        // The class is plugged before the module is attached, so that it is among the registered
        // classes when a run asks for the network's initialized data.
        ASSERT_EQ(S_OK, com::PlugClass<RVDirectionsEngineInitializedData>(
                            com::CLSID_RVDirectionsEngineInitializedData));
        ASSERT_EQ(S_OK, com::AttachModule());
        // The error object belongs to the thread and outlives a test. Clearing it makes sure that
        // a report taken in a test comes from that test's own calls.
        SetErrorInfo(0, nullptr);
    }

    // The route from a to b and on to c and d; with measures, its lines of output shape kind 3.
    void SolveOneRoute(bool measures = false)
    {
        // The kind of output line is set before the solve, because the solve makes the route
        // shapes that the measures are read from. A failed ASSERT here leaves this helper only,
        // not the test that called it.
        DrawMainStreetWithSideStreet();
        Open();
        if (measures)
        {
            ASSERT_EQ(S_OK,
                      m_solver.As<IRouteSolver>()->put_OutputLines(kOutputShapeTrueWithMeasures));
        }
        Add(u"Stops", Between('a', 'b', 0.5));
        Add(u"Stops", Between('c', 'd', 0.5));
        ASSERT_EQ(S_OK, Solve());
    }

    // Each call makes a new parameters object, so classes, writers or a selection set for one run
    // do not carry over into the next.
    ComPtr<IRVDirectionsEngineParams> Params()
    {
        ComPtr<IRVDirectionsEngineParams> params;
        EXPECT_TRUE(SUCCEEDED(m_engine->CreateDefaultParams(m_context.Get(), params.Put())));
        return params;
    }

    // Points and lines classes of the given names in the test's GeoPackage, stored in params.
    void CreateClasses(IRVDirectionsEngineParams* params,
                       const char16_t* points = u"Direction Points",
                       const char16_t* lines = u"Direction Lines")
    {
        // The workspace is made once and shared by all later calls in a test, so a second pair of
        // classes needs names of its own.
        if (!m_workspace)
            MakeWorkspace(false);
        ASSERT_EQ(S_OK, m_engine->CreateOutputClasses(m_workspace.Get(), com::BstrOwner(points),
                                                      com::BstrOwner(lines), params));
    }

    // A polyline class of nothing but its object id and shape, in the test's GeoPackage.
    ComPtr<IFeatureClass> BareLinesClass(const char16_t* name)
    {
        // Leaves out the attribute columns of the direction lines, DirectionPointID among them.
        // The class can stand in the parameters as a lines class, but writing a direction line to
        // it fails.
        ComPtr<IFieldsEdit> fields;
        EXPECT_EQ(S_OK, CreateFieldsObject(fields.Put()));
        ComPtr<IFieldEdit> id;
        EXPECT_EQ(S_OK, CreateFieldObject(id.Put()));
        id->put_Name(com::BstrOwner(u"ObjectID"));
        id->put_Type(kFieldObjectId);
        fields->AddField(id.As<IField>().Get());
        fields->AddField(ShapeTemplate(kGeometryPolyline).Get());
        ComPtr<IFeatureClass> created;
        EXPECT_EQ(S_OK, Features()->CreateFeatureClass(
                            com::BstrOwner(name), fields.As<IFields>().Get(),
                            &ids::CLSID_FeatureObject, nullptr, kFeatureTypeSimple,
                            com::BstrOwner(u"Shape"), nullptr, created.Put()));
        return created;
    }

    // The count starts at -1, so a failed count cannot pass for a table with no rows.
    static std::int32_t Rows(IFeatureClass* features)
    {
        std::int32_t count = -1;
        EXPECT_EQ(S_OK, features->FeatureCount(nullptr, &count));
        return count;
    }
    static ComPtr<IFeatureClass> PointsOf(IRVDirectionsEngineParams* params)
    {
        ComPtr<IFeatureClass> points;
        params->get_DirectionPointsClass(points.Put());
        return points;
    }
    static ComPtr<IFeatureClass> LinesOf(IRVDirectionsEngineParams* params)
    {
        ComPtr<IFeatureClass> lines;
        params->get_DirectionLinesClass(lines.Put());
        return lines;
    }
    static std::u16string TextOf(IJSONWriter* writer)
    {
        BSTR text = nullptr;
        writer->get_Text(&text);
        return TakeText(text);
    }
    static ComPtr<IJSONWriter> NewJsonWriter()
    {
        ComPtr<IJSONWriter> writer;
        EXPECT_EQ(S_OK, com::CreateRunningObject(ids::CLSID_JsonWriter, writer));
        return writer;
    }

    // Looks the entry up by the network that is open now. After Open has made another network this
    // answers for the new one, and the earlier entry has to be asked for by its own dataset. Null
    // means that no run has reached the adapter for that network.
    const EngineNetworkCache* Entry() const
    {
        return Own(m_engine.Get()).NetworkEntry(SolverFixture::m_dataset.Get());
    }
    // Counts over the whole life of the engine, not for one run: two completed runs on the same
    // engine give 2.
    std::uint32_t Resets() const { return Own(m_engine.Get()).SourceTableResets(); }

    // Declared before the engine so that the installation is in force when the engine is made, and
    // still in force when the engine is released.
    InstallationFolder m_installation{ROVADEL_INSTALLED_DATA};
    ComPtr<IRVDirectionsEngine> m_engine = NewEngine();
};

TEST_F(DirectionsEngineTest, AStopBeforeTheRunAnswersAbortAndReadsNothing)
{
    SolveOneRoute();
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(S_OK, CreateCancelTracker(tracker.Put()));
    // The tracker is stopped before Generate is called, so the run ends at its first check: no
    // entry is made, and with nothing handed to the adapter there is nothing to reset.
    ASSERT_EQ(S_OK, tracker->Cancel());
    const auto params = Params();
    CreateClasses(params.Get());
    EXPECT_EQ(E_ABORT, m_engine->Generate(params.Get(), tracker.Get(), nullptr));
    EXPECT_EQ(nullptr, Entry());
    EXPECT_EQ(0u, Resets());
    EXPECT_EQ(0, Rows(PointsOf(params.Get()).Get()));

    // A stop after the first route: the routes' rows stay unwritten, the tables are reset.
    ASSERT_EQ(S_OK, tracker->Reset());
    // The third check comes before the first route, so a limit of four lets the run get past it.
    // The entry is then kept although the run is aborted, and the single reset belongs to this
    // second run.
    ASSERT_EQ(S_OK, tracker->put_CancelAfter(4));
    EXPECT_EQ(E_ABORT, m_engine->Generate(params.Get(), tracker.Get(), nullptr));
    EXPECT_NE(nullptr, Entry());
    EXPECT_EQ(1u, Resets());
    EXPECT_EQ(0, Rows(PointsOf(params.Get()).Get()));
}

TEST_F(DirectionsEngineTest, AnEmptySelectionIsNoSolveWithMessage108)
{
    SolveOneRoute();
    const auto params = Params();
    ComPtr<ISet> none;
    // An empty set is a selection of no routes. It differs from the default parameters, with which
    // the other tests get directions for their route.
    ASSERT_EQ(S_OK, CreateSetObject(none.Put()));
    ASSERT_EQ(S_OK, params->putref_SelectedRoutes(none.Get()));
    EXPECT_EQ(kNoSolve, m_engine->Generate(params.Get(), nullptr, nullptr));
    const ErrorReport report = TakeErrorInfo();
    EXPECT_EQ(u"Solve required prior to generating directions.",
              report.description);
    EXPECT_EQ(kEngineIid, report.guid);
    // The selection is found empty only after the solve went to the adapter, so this failure has
    // to reset the tables too.
    EXPECT_EQ(1u, Resets());
}

TEST_F(DirectionsEngineTest, OnlyOneClassOrOneJsonWriterWritesNothingAndSucceeds)
{
    SolveOneRoute();
    const auto params = Params();
    CreateClasses(params.Get());
    // Taken before the run so that its rows can be counted afterwards, whatever the parameters
    // hold by then.
    const auto points = PointsOf(params.Get());
    // Each output is now half a pair: points without lines, both as a class and as a writer. A
    // half pair is passed over in silence. The writer's text stays empty, without even an empty
    // feature set, and the run still succeeds.
    ASSERT_EQ(S_OK, params->putref_DirectionLinesClass(nullptr));
    const auto pointsWriter = NewJsonWriter();
    ASSERT_EQ(S_OK, params->putref_DirectionPointsJsonWriter(pointsWriter.Get()));
    EXPECT_EQ(S_OK, m_engine->Generate(params.Get(), nullptr, nullptr));
    EXPECT_EQ(0, Rows(points.Get()));
    EXPECT_EQ(u"", TextOf(pointsWriter.Get()));
    EXPECT_EQ(1u, Resets());
}

TEST_F(DirectionsEngineTest, AFailedFeatureWriteEndsTheRunBeforeTheJson)
{
    SolveOneRoute();
    const auto params = Params();
    CreateClasses(params.Get());
    // The points class is complete and the lines class is not, so the failure comes from the
    // feature output itself and not from an unset parameter.
    const auto notLines = BareLinesClass(u"Bare Lines");
    ASSERT_EQ(S_OK, params->putref_DirectionLinesClass(notLines.Get()));
    const auto pointsWriter = NewJsonWriter();
    const auto linesWriter = NewJsonWriter();
    ASSERT_EQ(S_OK, params->putref_DirectionPointsJsonWriter(pointsWriter.Get()));
    ASSERT_EQ(S_OK, params->putref_DirectionLinesJsonWriter(linesWriter.Get()));
    // The error names the missing column, which ties the failure to the lines class. The features
    // are written before the JSON, so both writers must still be empty.
    EXPECT_EQ(E_FAIL, m_engine->Generate(params.Get(), nullptr, nullptr));
    const std::u16string why = TakeErrorInfo().description;
    EXPECT_NE(std::u16string::npos, why.find(u"DirectionPointID")) << crt::Utf16ToUtf8(why);
    EXPECT_EQ(u"", TextOf(pointsWriter.Get()));
    EXPECT_EQ(u"", TextOf(linesWriter.Get()));
    EXPECT_EQ(0, Rows(notLines.Get()));
    EXPECT_EQ(1u, Resets());
}

TEST_F(DirectionsEngineTest, BothJsonWritersGetOneFeaturePerRowWritten)
{
    SolveOneRoute();
    const auto params = Params();
    CreateClasses(params.Get());
    const auto pointsWriter = NewJsonWriter();
    const auto linesWriter = NewJsonWriter();
    ASSERT_EQ(S_OK, params->putref_DirectionPointsJsonWriter(pointsWriter.Get()));
    ASSERT_EQ(S_OK, params->putref_DirectionLinesJsonWriter(linesWriter.Get()));
    ASSERT_EQ(S_OK, m_engine->Generate(params.Get(), nullptr, nullptr));
    // Parses the text again instead of searching it, so malformed JSON fails as well. The result
    // stays -1 when the features member cannot be read, and -1 can equal no row count.
    const auto featuresOf = [](IJSONWriter* writer)
    {
        ComPtr<IJSONReader> reader;
        EXPECT_EQ(S_OK, com::CreateRunningObject(ids::CLSID_JsonReader, reader));
        EXPECT_EQ(S_OK, reader->ReadFromText(com::BstrOwner(TextOf(writer))));
        std::int32_t member = -1;
        EXPECT_EQ(S_OK, reader->FindMember(com::BstrOwner(u"features"), &member));
        ComPtr<IJSONReader> features;
        std::int32_t count = -1;
        if (SUCCEEDED(reader->GetReader(member, features.Put())) && features)
            features->get_Count(&count);
        return count;
    };
    EXPECT_EQ(Rows(PointsOf(params.Get()).Get()), featuresOf(pointsWriter.Get()));
    EXPECT_EQ(Rows(LinesOf(params.Get()).Get()), featuresOf(linesWriter.Get()));
    // Guards the two comparisons above, which would also hold if nothing had been written at all.
    EXPECT_GE(featuresOf(pointsWriter.Get()), 2);
}

TEST_F(DirectionsEngineTest, TheJsonSetsWrittenWithTheFeaturesAreTheSetsWrittenAlone)
{
    // The sets of a run that writes the features take the points and lines the features made
    // (measured here); alone they make their own.
    SolveOneRoute(true);
    // The first index is whether features were written, the second is 0 for points and 1 for
    // lines. A bool as an index gives 0 for false and 1 for true, so texts[true][1] is the lines'
    // JSON from the run with classes.
    std::u16string texts[2][2];
    for (const bool features : {true, false})
    {
        // New parameters for each pass: in the second pass no classes are set, which leaves the
        // JSON writers as the only output.
        const auto params = Params();
        if (features)
            CreateClasses(params.Get());
        const auto pointsWriter = NewJsonWriter();
        const auto linesWriter = NewJsonWriter();
        ASSERT_EQ(S_OK, params->putref_DirectionPointsJsonWriter(pointsWriter.Get()));
        ASSERT_EQ(S_OK, params->putref_DirectionLinesJsonWriter(linesWriter.Get()));
        ASSERT_EQ(S_OK, m_engine->Generate(params.Get(), nullptr, nullptr));
        texts[features][0] = TextOf(pointsWriter.Get());
        texts[features][1] = TextOf(linesWriter.Get());
    }
    EXPECT_EQ(texts[false][0], texts[true][0]);
    EXPECT_EQ(texts[false][1], texts[true][1]);
    // Makes sure that the comparison covered measured lines. Without it two sets that both lacked
    // measures would pass as equal.
    EXPECT_NE(texts[true][1].find(u"\"hasM\":true"), std::u16string::npos);
}

TEST_F(DirectionsEngineTest, ASecondRunReusesTheGeneratorAndWritesTheSameRows)
{
    SolveOneRoute();
    const auto first = Params();
    CreateClasses(first.Get());
    ASSERT_EQ(S_OK, m_engine->Generate(first.Get(), nullptr, nullptr));
    ASSERT_NE(nullptr, Entry());
    // These pointers are compared for identity and hold no reference. The first network's entry is
    // kept to the end of the test, so a later generator or adapter cannot come to lie at the same
    // address and pass for the old one.
    const CDirGeneratorI* generator = Entry()->generator.Get();
    const CRVDirNetwork* adapter = Entry()->networkAdapter.Get();
    const auto points = PointsOf(first.Get());
    const auto lines = LinesOf(first.Get());
    EXPECT_GE(Rows(points.Get()), 2);
    EXPECT_GE(Rows(lines.Get()), 1);

    const auto second = Params();
    CreateClasses(second.Get(), u"Direction Points 2", u"Direction Lines 2");
    ASSERT_EQ(S_OK, m_engine->Generate(second.Get(), nullptr, nullptr));
    EXPECT_EQ(generator, Entry()->generator.Get());
    EXPECT_EQ(adapter, Entry()->networkAdapter.Get());
    EXPECT_EQ(2u, Resets());
    // Drops the text before the first newline, because the two classes differ in name and the
    // comparison is of their contents. The newline itself stays in both dumps. A dump without one
    // makes substr throw, which fails the test.
    const auto dropFirstLine = [](std::string dump) { return dump.substr(dump.find('\n')); };
    EXPECT_EQ(dropFirstLine(test::DumpTable(points.As<ITable>().Get())),
              dropFirstLine(test::DumpTable(PointsOf(second.Get()).As<ITable>().Get())));
    EXPECT_EQ(dropFirstLine(test::DumpTable(lines.As<ITable>().Get())),
              dropFirstLine(test::DumpTable(LinesOf(second.Get()).As<ITable>().Get())));

    // The same streets written anew and solved again: a network of its own, a new adapter and
    // generator; the first network keeps its entry.
    const ComPtr<INetworkDataset> before = SolverFixture::m_dataset;
    // Opening replaces the fixture's dataset, which is why the old one was taken first: it keeps
    // the first network alive and is the key to its entry. From here on Entry() asks for the new
    // network.
    Open();
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    const auto third = Params();
    CreateClasses(third.Get(), u"Direction Points 3", u"Direction Lines 3");
    ASSERT_EQ(S_OK, m_engine->Generate(third.Get(), nullptr, nullptr));
    ASSERT_NE(nullptr, Entry());
    EXPECT_NE(adapter, Entry()->networkAdapter.Get());
    EXPECT_NE(generator, Entry()->generator.Get());
    // Found through the old dataset, the first adapter is still the same object. Entries are kept
    // side by side, and a second network does not push out the first.
    EXPECT_EQ(adapter, Own(m_engine.Get()).NetworkEntry(before.Get())->networkAdapter.Get());
}

TEST_F(DirectionsEngineTest, AnExceptionFromTheCallerEndsTheRunAtTheBoundaryWithTheTablesReset)
{
    SolveOneRoute();
    const auto params = Params();
    CreateClasses(params.Get());
    // Continue's third call comes before the first route, after the solve went to the adapter.
    const auto tracker = MakeObject<ThrowingTracker>(3);
    // The exception must not cross the COM boundary. Generate turns the bad_alloc into
    // E_OUTOFMEMORY, and the reset is still counted although the run was left by a throw.
    EXPECT_EQ(E_OUTOFMEMORY, m_engine->Generate(params.Get(), tracker.Get(), nullptr));
    EXPECT_EQ(1u, Resets());
    EXPECT_EQ(0, Rows(PointsOf(params.Get()).Get()));
    // The engine goes on: the next run writes the route.
    EXPECT_EQ(S_OK, m_engine->Generate(params.Get(), nullptr, nullptr));
    EXPECT_GE(Rows(PointsOf(params.Get()).Get()), 2);
    // One reset for the run that threw and one for the run that succeeded: the tables were reset
    // once for each, not twice for the failed one.
    EXPECT_EQ(2u, Resets());
}

TEST_F(DirectionsEngineTest, BothContainersGetOneResultPerGeneratedRoute)
{
    SolveOneRoute();
    const auto params = Params();
    ComPtr<IRVStreetDirectionsContainer> street;
    ComPtr<IRVCompactStreetDirectionsContainer> compact;
    // The containers are set without output classes or JSON writers, so the run must produce
    // directions for them without writing features.
    ASSERT_EQ(S_OK, com::CreateRunningObject(com::CLSID_RVStreetDirectionsContainer, street));
    ASSERT_EQ(S_OK,
              com::CreateRunningObject(com::CLSID_RVCompactStreetDirectionsContainer, compact));
    ASSERT_EQ(S_OK, params->putref_StreetDirectionsContainer(street.Get()));
    ASSERT_EQ(S_OK, params->putref_CompactDirectionsContainer(compact.Get()));
    ASSERT_EQ(S_OK, m_engine->Generate(params.Get(), nullptr, nullptr));
    std::int32_t count = 0;
    ASSERT_EQ(S_OK, street->get_Count(&count));
    EXPECT_EQ(1, count);
    ASSERT_EQ(S_OK, compact->get_Count(&count));
    EXPECT_EQ(1, count);
    ComPtr<IRVStreetDirections> route;
    // Items are counted from zero. The container's count is one for the route, while the count
    // read next is of the directions within that route.
    ASSERT_EQ(S_OK, street->get_Item(0, route.Put()));
    ASSERT_EQ(S_OK, route->get_DirectionCount(&count));
    EXPECT_GE(count, 2);
    EXPECT_EQ(1u, Resets());
}

// The run's caches register their attribute columns in the context's network: the measures of
// a measured solve come from the impedance's cumulative column, so that the last line of the
// route ends at the route's total.
TEST_F(DirectionsEngineTest, MeasuredRouteLinesEndAtTheRoutesTotalImpedance)
{
    SolveOneRoute(true);
    const auto params = Params();
    CreateClasses(params.Get());
    ASSERT_EQ(S_OK, m_engine->Generate(params.Get(), nullptr, nullptr));

    com::BstrOwner impedance;
    // The total's column is named after the impedance, so the name is read from the solver and not
    // fixed here. An impedance called Meters, for example, gives Total_Meters.
    ASSERT_EQ(S_OK, m_solver.As<ISolverSettings>()->get_ImpedanceAttributeName(impedance.Put()));
    const auto routes = Class(u"Routes");
    // Starts at -1 so that a column that was not found stops the test below, before the value is
    // read with that index.
    std::int32_t totalField = -1;
    routes->FindField(com::BstrOwner(u"Total_" + std::u16string(impedance.View())), &totalField);
    ASSERT_GE(totalField, 0);
    ComPtr<IFeature> route;
    ASSERT_EQ(S_OK, routes->GetFeature(1, route.Put()));
    // The value is read as a double, which owns no memory, so the variant needs no clearing
    // afterwards.
    VARIANT total;
    VariantInit(&total);
    ASSERT_EQ(S_OK, route->get_Value(totalField, &total));
    ASSERT_GT(total.dblVal, 0.0);

    ComPtr<IFeatureCursor> cursor;
    ASSERT_EQ(S_OK, LinesOf(params.Get())->Search(nullptr, VARIANT_FALSE, cursor.Put()));
    std::vector<double> measures;
    // Collects the measures of all vertices, line after line in the cursor's order, so that one
    // list runs along the whole route. The loop ends on a result other than S_OK or on a null row.
    for (ComPtr<IFeature> line; cursor->NextFeature(line.Put()) == S_OK && line;)
    {
        ComPtr<IGeometry> shape;
        ASSERT_EQ(S_OK, line->get_Shape(shape.Put()));
        const auto vertices = shape.As<IPointCollection>();
        std::int32_t count = 0;
        vertices->get_PointCount(&count);
        for (std::int32_t v = 0; v < count; ++v)
        {
            ComPtr<IPoint> point;
            vertices->get_Point(v, point.Put());
            double m = 0.0;
            point->get_M(&m);
            measures.push_back(m);
        }
    }
    // The last element is read below, so an empty list has to stop the test here.
    ASSERT_GE(measures.size(), 2u);
    // Equal neighbours count as sorted. That is needed because a line starts where the line before
    // it ended, so the shared place appears twice with the same measure.
    EXPECT_TRUE(std::is_sorted(measures.begin(), measures.end()));
    EXPECT_NEAR(total.dblVal, measures.back(), 1e-6);
}

TEST_F(DirectionsEngineTest, ALanguageTheConfigurationLacksWarnsThroughTheSink)
{
    SolveOneRoute();
    const auto params = Params();
    // A language that is not found is not an error: the run goes on in en-US and succeeds, and the
    // sink is the place where the caller learns of the change.
    ASSERT_EQ(S_OK, params->put_Language(com::BstrOwner(u"fr-FR")));
    ComPtr<IMessageSink> sink;
    ASSERT_EQ(S_OK, CreateMessageCollector(sink.Put()));
    EXPECT_EQ(S_OK, m_engine->Generate(params.Get(), nullptr, sink.Get()));
    // The collector is one object with two faces: the engine writes through the sink, and the test
    // reads the messages back through the list.
    const auto list = sink.As<IMessageList>();
    std::int32_t count = 0;
    list->get_Count(&count);
    // Exactly one message: the warning is given once for the run, and nothing else is reported.
    // This also makes index 0 valid for the read below.
    ASSERT_EQ(1, count);
    BSTR text = nullptr;
    list->get_Message(0, &text);
    EXPECT_EQ(u"Default en-US language was used for directions because the specified language, "
              u"fr-FR, was not found.",
              TakeText(text));
}
} // namespace
} // namespace rovadel::host::solvertest
