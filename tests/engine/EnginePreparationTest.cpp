// The preparation of a directions run on ASCII-map solves: the unit and output-type tables, the
// time attribute against the solver's impedance, the per-network entry kept while the network's
// stamp holds, the generator's style, units, mode and language with the default-language warning,
// the setup values, the run's spatial references and the attribute columns of its caches.

#include "engine/EnginePreparation.h"

#include "EngineDoubles.h"
#include "EngineSolveFixture.h"
#include "RVDirectionsEngineParams.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "config/CDirLocaleI.h"
#include "config/CDirSetupIm.h"
#include "config/DirectionsConfigFiles.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "engine/EngineSolveReading.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/MessageSink.h"
#include "host/solver/SolverTestSupport.h"
#include "network/CRVResultWrap.h"
#include "platform/com/ClassFactory.h"

#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using engine_test::ContextInFront;

TEST(EngineTables, LengthUnitsAndOutputTypesMapOntoTheGeneratorsCodes)
{
    const std::pair<std::int32_t, std::uint32_t> units[] = {
        {kUnitsFeet, kLengthUnitFoot},    {kUnitsYards, kLengthUnitYard},
        {kUnitsMiles, kLengthUnitMile},   {kUnitsNauticalMiles, kLengthUnitNauticalMile},
        {kUnitsMeters, kLengthUnitMeter}, {kUnitsKilometers, kLengthUnitKilometer},
    };
    for (const auto& [code, index] : units)
    {
        // 99 is not a mapped code, so it shows whether the function wrote its result. On success
        // the index replaces it; for an unknown code the loop below requires it to be untouched.
        std::uint32_t mapped = 99;
        EXPECT_EQ(S_OK, MapEngineLengthUnits(code, &mapped)) << code;
        EXPECT_EQ(index, mapped) << code;
    }
    // The list mixes codes between, beside and below the six known ones. They are refused rather
    // than mapped to a default unit, and this is where a code accepted by put_LengthUnits is
    // caught.
    for (std::int32_t other : {0, 1, 2, 7, 8, 11, 20, -5})
    {
        std::uint32_t mapped = 99;
        EXPECT_EQ(E_UNEXPECTED, MapEngineLengthUnits(other, &mapped)) << other;
        EXPECT_EQ(99u, mapped);
    }
    // The position in the array is the output type: type 0 must give the standard mode, type 3 the
    // instructions-only mode and type 4 the summary-only mode. A change of order here changes what
    // the test demands.
    const std::uint32_t modes[] = {kGenModeStandard, kGenModeComplete, kGenModeCompleteNoEvents,
                                   kGenModeInstructionsOnly, kGenModeSummaryOnly};
    for (std::int32_t type = 0; type < 5; ++type)
    {
        std::uint32_t mode = 99;
        EXPECT_EQ(S_OK, MapEngineOutputType(type, &mode));
        EXPECT_EQ(modes[type], mode) << type;
    }
    // 5 is the first code past the table and -1 the last one before it, so both edges of the valid
    // range 0 to 4 are covered.
    for (std::int32_t other : {5, -1, 3000})
    {
        std::uint32_t mode = 99;
        EXPECT_EQ(E_UNEXPECTED, MapEngineOutputType(other, &mode)) << other;
    }
}

TEST(EngineSetupValue, EnablesOverridesOrAddsTheValueAndDisablesItWithoutAName)
{
    auto setup = MakeMyUnk<CDirSetupIm>();
    setup->AddValue(kDirSetupLengthAttribute, u"Length");
    const char16_t* text = nullptr;
    // A record for the length attribute exists already, so this call has to change its value from
    // "Length" to "Meters". GetValue returns a pointer, and the text is wrapped in a string so
    // that characters are compared and not addresses.
    ASSERT_EQ(S_OK, SetEngineSetupValue(*setup, Text(u"Meters"), kDirSetupLengthAttribute));
    ASSERT_TRUE(setup->GetValue(kDirSetupLengthAttribute, text));
    EXPECT_EQ(u"Meters", std::u16string(text));
    // No record of the time value yet: one is made.
    ASSERT_EQ(S_OK, SetEngineSetupValue(*setup, Text(u"Minutes"), kDirSetupTimeAttribute));
    ASSERT_TRUE(setup->GetValue(kDirSetupTimeAttribute, text));
    EXPECT_EQ(u"Minutes", std::u16string(text));
    // An empty name turns the value off; a name turns it on again.
    ASSERT_EQ(S_OK, SetEngineSetupValue(*setup, nullptr, kDirSetupTimeAttribute));
    // Turning a value off makes GetValue answer false, as if there were no record. That matters to
    // readers of the setup, who must look at the return value before using the text.
    EXPECT_FALSE(setup->GetValue(kDirSetupTimeAttribute, text));
    ASSERT_EQ(S_OK, SetEngineSetupValue(*setup, Text(u"Hours"), kDirSetupTimeAttribute));
    ASSERT_TRUE(setup->GetValue(kDirSetupTimeAttribute, text));
    EXPECT_EQ(u"Hours", std::u16string(text));
}

// Counts the network's initialized-data objects made through the class registry.
class CountedInitializedData
{
  public:
    // The callback captures this, so the counter has to stay where it is for as long as the
    // registration lasts. While it is in scope, creations of the class by its id pass through the
    // callback.
    CountedInitializedData()
        : m_registration(
              com::CLSID_RVDirectionsEngineInitializedData,
              u"",
              [this](IUnknown* outer, REFIID riid, void** ppv)
              {
                  // The count goes up before the object is created, so it stands for attempts,
                  // whether or not they succeed. The usual class factory then does the work, and
                  // the code under test gets a real object.
                  ++m_made;
                  return com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                      outer, riid, ppv);
              })
    {
    }
    int Made() const { return m_made; }

  private:
    // Declared before the registration so that it is initialized first and destroyed last. The
    // callback can then never reach a counter that is not there.
    int m_made = 0;
    com::ScopedClassRegistration m_registration;
};

// Takes a class out of the registry for its lifetime and registers it again (factory and ProgID)
// at its end, so that the rest of the process creates the class as before.
class ClassTakenOut
{
  public:
    // The factory and the ProgID are noted before the class is unregistered, because they are
    // looked up in the very registry entry that is about to go.
    explicit ClassTakenOut(REFCLSID clsid) : m_clsid(clsid)
    {
        CoGetClassObject(clsid, CLSCTX_ALL, nullptr, IidOf<IClassFactory>(), m_factory.PutVoid());
        LPOLESTR progId = nullptr;
        if (ProgIDFromCLSID(clsid, &progId) == S_OK)
        {
            // The text is copied first, since the buffer from ProgIDFromCLSID belongs to the
            // caller and is freed on the next line.
            m_progId = progId;
            CoTaskMemFree(progId);
        }
        com::UnregisterClass(clsid);
    }
    ~ClassTakenOut()
    {
        // If the class had no factory when it was taken out, there is nothing to put back and the
        // registry is left alone.
        if (m_factory)
            com::RegisterClassFactory(m_clsid, m_progId, m_factory.Get());
    }
    // A copy would register the class a second time at its end, possibly while the other object
    // still means to keep it out.
    ClassTakenOut(const ClassTakenOut&) = delete;
    ClassTakenOut& operator=(const ClassTakenOut&) = delete;

  private:
    CLSID m_clsid;
    ComPtr<IClassFactory> m_factory;
    std::u16string m_progId;
};

class EnginePreparationTest : public SolverFixture
{
  protected:
    void SetUp() override
    {
        // The functions under test get the reporter, the interface id for error information and
        // the configuration through m_services. The reporter is a plain pointer to m_engine, which
        // is declared before the services and so outlives them.
        m_services.reporter = &m_engine;
        m_services.iid = kEngineIid;
        LoadDirectionsConfig(u"" ROVADEL_INSTALLED_DATA "/Rovadel/Directions/directions.xml",
                             u"" ROVADEL_INSTALLED_DATA "/Rovadel/Directions/resources.xml",
                             m_services.configuration);
        // Error information belongs to the thread and can survive from an earlier test. Clearing
        // it here makes sure that what TakeErrorInfo finds later was set by the test itself.
        SetErrorInfo(0, nullptr);
    }

    // The street map with a route context over it.
    void OpenStreets()
    {
        DrawMainStreetWithSideStreet();
        Open();
    }

    ComPtr<ISolverSettings> Settings() { return m_solver.As<ISolverSettings>(); }

    // Parameters with the driving style, miles, the standard output and language.
    ComPtr<IRVDirectionsEngineParams> Params(const char16_t* language = u"en")
    {
        // The context has to be open before this is called. Length units and output type are not
        // set, so they keep the values of a new object; passing null as the language leaves that
        // value unset too.
        RVDirectionsEngineParams* made = com::AllocOrThrow<RVDirectionsEngineParams>();
        auto params = ComPtr<IRVDirectionsEngineParams>::Attach(made->FirstFace());
        EXPECT_EQ(S_OK, params->putref_Context(m_context.Get()));
        EXPECT_EQ(S_OK, params->put_StyleName(Text(u"Driving")));
        if (language != nullptr)
        {
            EXPECT_EQ(S_OK, params->put_Language(Text(language)));
        }
        return params;
    }

    // The collector is written to as a sink and read as a list, so the helper asks the same object
    // for its other face. A collector without messages gives an empty vector.
    static std::vector<std::u16string> Warnings(IMessageSink* sink)
    {
        const auto list = ComPtr<IMessageSink>(sink).As<IMessageList>();
        std::int32_t count = 0;
        list->get_Count(&count);
        std::vector<std::u16string> texts;
        for (std::int32_t i = 0; i < count; ++i)
        {
            BSTR text = nullptr;
            list->get_Message(i, &text);
            texts.push_back(TakeText(text));
        }
        return texts;
    }

    ReportingEngine m_engine;
    EngineServices m_services;
};

TEST_F(EnginePreparationTest, TimeAttributeAgainstTheImpedance)
{
    OpenStreets();
    // The outcome depends on three things: whether the impedance is a time, whether time windows
    // are in use, and whether the names match. Time windows are still off here, so "Length" and a
    // null name pass even though they differ from "Minutes".
    ASSERT_EQ(S_OK, Settings()->put_ImpedanceAttributeName(Text(u"Minutes")));
    // The time attribute of the time impedance, case ignored, or none at all without time windows.
    EXPECT_EQ(S_OK, CheckEngineTimeAttribute(m_services, u"minutes", m_context.Get()));
    EXPECT_EQ(S_OK, CheckEngineTimeAttribute(m_services, u"Length", m_context.Get()));
    EXPECT_EQ(S_OK, CheckEngineTimeAttribute(m_services, nullptr, m_context.Get()));

    // With time windows a differing attribute is refused with message 124.
    ASSERT_EQ(S_OK, m_solver.As<IRouteSolver>()->put_UseTimeWindows(VARIANT_TRUE));
    EXPECT_EQ(S_OK, CheckEngineTimeAttribute(m_services, u"MINUTES", m_context.Get()));
    EXPECT_EQ(MakeHResult(0x80045120u),
              CheckEngineTimeAttribute(m_services, u"Length", m_context.Get()));
    // Besides the return code, the refusal leaves a description and the interface id taken from
    // m_services. Both are read before the next call, which fails as well and would report anew.
    const auto report = TakeErrorInfo();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(u"When time windows are enabled, the directions attribute must match the impedance "
              u"attribute.",
              report.description);
    EXPECT_EQ(kEngineIid, report.guid);
    // With time windows on, no name counts as a name that differs. The null that was accepted
    // above is now refused with the same code as "Length".
    EXPECT_EQ(MakeHResult(0x80045120u),
              CheckEngineTimeAttribute(m_services, nullptr, m_context.Get()));

    // A distance impedance accepts any time attribute, time windows or not.
    ASSERT_EQ(S_OK, Settings()->put_ImpedanceAttributeName(Text(u"Length")));
    EXPECT_EQ(S_OK, CheckEngineTimeAttribute(m_services, u"Minutes", m_context.Get()));
    // Even a name that no attribute carries is accepted, so for a distance impedance the time
    // attribute is not looked up at this point. A caller cannot take S_OK as proof that the
    // attribute exists.
    EXPECT_EQ(S_OK, CheckEngineTimeAttribute(m_services, u"NoSuchAttribute", m_context.Get()));
}

TEST_F(EnginePreparationTest, TimeAttributeOfASolverOfTheThirdKindAndImpedancesTheNetworkLacks)
{
    OpenStreets();
    auto context = MakeObject<ContextInFront>(m_context.Get());
    context->solver = MakeObject<engine_test::StandInThirdKindSolver>(u"Minutes").As<IUnknown>();
    EXPECT_EQ(S_OK, CheckEngineTimeAttribute(m_services, u"Minutes", context.Get()));
    // For this kind of solver a differing attribute is refused although no time windows were
    // turned on, and with another code and text than the route solver gets.
    EXPECT_EQ(MakeHResult(0x8004506Du),
              CheckEngineTimeAttribute(m_services, u"Length", context.Get()));
    EXPECT_EQ(u"Time attribute specified for directions engine does not exist in network dataset.",
              TakeErrorInfo().description);

    // An impedance the network does not hold leaves nothing to judge by.
    context->solver = MakeObject<engine_test::StandInThirdKindSolver>(u"Furlongs").As<IUnknown>();
    EXPECT_EQ(E_UNEXPECTED, CheckEngineTimeAttribute(m_services, u"Minutes", context.Get()));
    // A solver without settings.
    context->solver = Class(u"Stops").As<IUnknown>();
    // The object in the solver's place is a feature class, from which no impedance can be read.
    // The answer is E_FAIL, which keeps this case apart from E_UNEXPECTED for an impedance that
    // the network does not know.
    EXPECT_EQ(E_FAIL, CheckEngineTimeAttribute(m_services, u"Minutes", context.Get()));
}

TEST_F(EnginePreparationTest, ValidationNeedsContextLanguageAndStyle)
{
    OpenStreets();
    ComPtr<ISolverContext> context;
    auto params = Params();
    // Validation also hands out the context of the parameters, which spares the caller from
    // reading it again. The variable keeps it when the loop below starts, so the first failure
    // must clear a pointer that was really set.
    ASSERT_EQ(S_OK, ValidateEngineParams(m_services, params.Get(), context));
    EXPECT_EQ(m_context.Get(), context.Get());
    for (const char* missing : {"language", "style", "context"})
    {
        SCOPED_TRACE(missing);
        // Fresh parameters in each round leave exactly one value absent. The language is set to an
        // empty text and the style to null, so both forms are covered as "not given".
        params = Params();
        if (std::string(missing) == "language")
        {
            params->put_Language(Text(u""));
        }
        else if (std::string(missing) == "style")
        {
            params->put_StyleName(nullptr);
        }
        else
        {
            params->putref_Context(nullptr);
        }
        EXPECT_EQ(E_UNEXPECTED, ValidateEngineParams(m_services, params.Get(), context));
        EXPECT_FALSE(context);
    }
}

TEST_F(EnginePreparationTest, NetworkFoundIgnoringCaseAndAnEmptyNameFindsNone)
{
    OpenStreets();
    ComPtr<INetworkAttribute> attribute;
    // S_FALSE is the answer whether or not an attribute is found, so the return value says nothing
    // about success. The pointer decides: set for a match, null otherwise.
    EXPECT_EQ(S_FALSE, FindEngineNetworkAttribute(m_context.Get(), u"mINUTES", attribute));
    ASSERT_TRUE(attribute);
    BSTR name = nullptr;
    attribute->get_Name(&name);
    EXPECT_EQ(u"Minutes", TakeText(name));
    EXPECT_EQ(S_FALSE, FindEngineNetworkAttribute(m_context.Get(), u"", attribute));
    // attribute still held "Minutes" from the search above. A search without a match has to reset
    // it, or the caller would go on with the attribute of an earlier call.
    EXPECT_FALSE(attribute);
    EXPECT_EQ(S_FALSE, FindEngineNetworkAttribute(m_context.Get(), u"Furlongs", attribute));
    EXPECT_FALSE(attribute);
}

TEST_F(EnginePreparationTest, AnUnchangedNetworkKeepsItsEntryAndARebuiltOneGetsANewOne)
{
    OpenStreets();
    CountedInitializedData counted;
    EngineNetworkCache entry;
    EXPECT_EQ(0, entry.networkStamp);
    // The two steps must run in this order. The first builds the network adapter and the setups in
    // the entry for the network's present stamp, and the second needs them to make or update the
    // generator.
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
    ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params().Get(), entry, nullptr));
    ASSERT_TRUE(entry.networkAdapter && entry.generator && entry.setupCopy && entry.sharedSetup);
    EXPECT_EQ(1, counted.Made());
    const CRVDirNetwork* adapter = entry.networkAdapter.Get();
    const CDirGeneratorI* generator = entry.generator.Get();
    const CDirSetupI* setup = entry.setupCopy.Get();

    // The second round with the same network must reuse what the entry holds. The count of created
    // objects stays 1 and the three pointers stay the same, which is the purpose of keeping the
    // entry between runs.
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
    ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params().Get(), entry, nullptr));
    EXPECT_EQ(1, counted.Made());
    EXPECT_EQ(adapter, entry.networkAdapter.Get());
    EXPECT_EQ(generator, entry.generator.Get());
    EXPECT_EQ(setup, entry.setupCopy.Get());

    // The same streets written anew: another stamp.
    ComPtr<INetworkDataset> rebuilt = m_net.Build();
    ComPtr<ISolverContext> rebuiltContext;
    ASSERT_EQ(S_OK, CreateRouteSolverContext(rebuilt.Get(), rebuiltContext.Put()));
    std::int32_t before = entry.networkStamp;
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, rebuiltContext.Get(), entry));
    EXPECT_NE(before, entry.networkStamp);
    EXPECT_EQ(2, counted.Made());
    EXPECT_NE(adapter, entry.networkAdapter.Get());
    EXPECT_NE(setup, entry.setupCopy.Get());
    // The generator made for the old network is dropped together with the adapter and setup.
    // Between the two steps an entry can thus be without a generator, and it may not be used until
    // ConfigureEngineGenerator has run.
    EXPECT_FALSE(entry.generator);
    ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params().Get(), entry, nullptr));
    EXPECT_TRUE(entry.generator);
}

TEST_F(EnginePreparationTest, TheSameNetworkObjectRebuiltUnderAnotherStampGetsANewAdapter)
{
    OpenStreets();
    CountedInitializedData counted;
    EngineNetworkCache entry;
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
    ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params().Get(), entry, nullptr));
    // Held, so that the new ones cannot take their places in memory.
    const auto adapter = entry.networkAdapter;
    const auto setup = entry.setupCopy;
    const std::int32_t stamp = entry.networkStamp;
    // The entry was built at another stamp than the one the same network object now answers, as
    // after the network was rebuilt in place.
    entry.networkStamp = stamp + 1;
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
    // The entry takes over the stamp that the network answers, not the altered one. Though the
    // network object is the same, the differing stamp alone is enough to have the adapter and the
    // setup made again.
    EXPECT_EQ(stamp, entry.networkStamp);
    EXPECT_EQ(2, counted.Made());
    EXPECT_NE(adapter.Get(), entry.networkAdapter.Get());
    EXPECT_NE(setup.Get(), entry.setupCopy.Get());
    EXPECT_FALSE(entry.generator);
    ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params().Get(), entry, nullptr));
    EXPECT_TRUE(entry.generator);
}

TEST_F(EnginePreparationTest, ANetworkThatIsNotBuiltIsReportedAndTriedAgain)
{
    OpenStreets();
    CountedInitializedData counted;
    EngineNetworkCache entry;
    // The adapter cannot reach the network's elements.
    ASSERT_EQ(S_OK, RefuseInterface<INetworkQuery>(m_dataset.Get()));
    EXPECT_EQ(MakeHResult(0x80045027u), PrepareEngineNetwork(m_services, m_context.Get(), entry));
    EXPECT_EQ(u"Network must be rebuilt prior to generating directions.",
              TakeErrorInfo().description);
    // After the failure the entry holds no adapter and no setup, so a later call cannot take a
    // half-built entry for a finished one and starts from the beginning.
    EXPECT_FALSE(entry.networkAdapter);
    EXPECT_FALSE(entry.setupCopy);
    EXPECT_FALSE(entry.sharedSetup);

    ASSERT_EQ(S_OK, m_dataset.As<IInterfaceRefusal>()->AcceptInterface(IidOf<INetworkQuery>()));
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
    EXPECT_TRUE(entry.networkAdapter);
    // The count is 2 because the failed attempt had already created its initialized data before it
    // came to the adapter. The successful attempt made another object instead of using the first
    // again.
    EXPECT_EQ(2, counted.Made());
}

TEST_F(EnginePreparationTest, AFailedCreationOfTheInitializedDataLeavesTheEntryWithoutGenerator)
{
    OpenStreets();
    EngineNetworkCache entry;
    {
        // The block ends the counting registration before ClassTakenOut notes the current factory.
        // Otherwise it would take out, and later register again, a factory whose callback points
        // at the counter.
        CountedInitializedData counted;
        ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
        ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params().Get(), entry, nullptr));
    }
    ComPtr<INetworkDataset> rebuilt = m_net.Build();
    ComPtr<ISolverContext> rebuiltContext;
    ASSERT_EQ(S_OK, CreateRouteSolverContext(rebuilt.Get(), rebuiltContext.Put()));
    const CRVDirNetwork* adapter = entry.networkAdapter.Get();
    // No class registered under the initialized data's id.
    const ClassTakenOut taken(com::CLSID_RVDirectionsEngineInitializedData);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              PrepareEngineNetwork(m_services, rebuiltContext.Get(), entry));
    // The entry is changed in part by this failure: the generator is gone, while the adapter is
    // still the one for the earlier network. The generator pointer is what shows that the entry is
    // not ready for a run.
    EXPECT_FALSE(entry.generator);
    EXPECT_EQ(adapter, entry.networkAdapter.Get());
}

TEST_F(EnginePreparationTest, ALanguageTheConfigurationLacksIsOneWarningThroughTheSink)
{
    OpenStreets();
    CountedInitializedData counted;
    EngineNetworkCache entry;
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
    ComPtr<IMessageSink> sink;
    ASSERT_EQ(S_OK, CreateMessageCollector(sink.Put()));
    // A language that is not configured does not fail the call. The generator falls back to the
    // default language, and the sink receives one message that names both languages, so without a
    // sink the caller gets no hint of the fallback.
    ASSERT_EQ(S_OK,
              ConfigureEngineGenerator(m_services, Params(u"fr-FR").Get(), entry, sink.Get()));
    EXPECT_EQ(Warnings(sink.Get()),
              (std::vector<std::u16string>{
                  u"Default en-US language was used for directions because the specified "
                  u"language, fr-FR, was not found."}));
    // Without a sink: no warning and no failure.
    EXPECT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params(u"fr-FR").Get(), entry, nullptr));

    // German is configured: no warning.
    ComPtr<IMessageSink> quiet;
    // A second collector is used because the first still holds the warning from above, which would
    // spoil the check for silence.
    ASSERT_EQ(S_OK, CreateMessageCollector(quiet.Put()));
    ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, Params(u"de").Get(), entry, quiet.Get()));
    EXPECT_TRUE(Warnings(quiet.Get()).empty());
    CMyUnkPtr<CDirLocaleI> locale;
    // The entry is the one configured for "fr-FR" before. Reading "de" from its generator shows
    // that the language is set anew with each configuration and does not stick from an earlier
    // run.
    ASSERT_TRUE(entry.generator->GetLocale(locale));
    EXPECT_EQ(u"de", std::u16string(locale->GetLanguage()));
}

TEST_F(EnginePreparationTest, GeneratorTakesStyleUnitsAndModeAndRefusesOthers)
{
    OpenStreets();
    CountedInitializedData counted;
    EngineNetworkCache entry;
    ASSERT_EQ(S_OK, PrepareEngineNetwork(m_services, m_context.Get(), entry));
    // The chosen values differ from those of Params, so the getters below can confirm that they
    // were passed on: style "Walking" as text, kilometers and output type 4 as the generator's own
    // codes.
    auto params = Params();
    params->put_StyleName(Text(u"Walking"));
    params->put_LengthUnits(kUnitsKilometers);
    params->put_OutputType(4);
    ASSERT_EQ(S_OK, ConfigureEngineGenerator(m_services, params.Get(), entry, nullptr));
    EXPECT_EQ(u"Walking", std::u16string(entry.generator->GetCurrentStyleName()));
    EXPECT_EQ(kLengthUnitKilometer, entry.generator->GetLengthUnits());
    EXPECT_EQ(kGenModeSummaryOnly, entry.generator->GetMode());

    // One value is made wrong at a time and put right before the next is tried. That way the
    // refusal of output type 9 cannot come from units 7, which the putter stored without
    // complaint.
    params->put_LengthUnits(7);
    EXPECT_EQ(E_UNEXPECTED, ConfigureEngineGenerator(m_services, params.Get(), entry, nullptr));
    params->put_LengthUnits(kUnitsMiles);
    params->put_OutputType(9);
    EXPECT_EQ(E_UNEXPECTED, ConfigureEngineGenerator(m_services, params.Get(), entry, nullptr));
    params->put_OutputType(0);
    // A style the configuration lacks is an error, never another style.
    params->put_StyleName(Text(u"RV Halden"));
    // The fallback name that CreateEngineParams uses when no style is given is itself not a
    // configured style. Parameters filled that way therefore pass the fill but fail here with
    // E_FAIL.
    EXPECT_EQ(E_FAIL, ConfigureEngineGenerator(m_services, params.Get(), entry, nullptr));
}

TEST_F(EnginePreparationTest, MeasuredRoutesGetReferencesWithTheRouteMDomain)
{
    OpenStreets();
    EngineRunState run;
    // The run state is set up by hand instead of by a whole run. This call and
    // ReleaseEngineRunState at the end form a pair around its use, and context is filled in
    // separately because the references are read from it.
    StartEngineRunState(run, &m_engine, kEngineIid);
    run.context = m_context;
    auto params = Params();
    ComPtr<ISpatialReference> own;
    ASSERT_EQ(S_OK, m_context->get_SpatialReference(own.Put()));

    // Other shapes: the context's reference, for the output too when the parameters have none.
    run.outputShapeKind = kOutputShapeTrue;
    ASSERT_EQ(S_OK, PrepareEngineSpatialReferences(m_services, params.Get(), run));
    EXPECT_EQ(own.Get(), run.contextSpatialReference.Get());
    EXPECT_EQ(own.Get(), run.outputSpatialReference.Get());

    ComPtr<ISpatialReference> output;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(4326, output.Put()));
    ASSERT_EQ(S_OK, params->putref_OutputSpatialReference(output.Get()));
    // The same run is prepared again, this time for shapes with measures. The references found in
    // the first round are replaced, so the function can be called repeatedly on one state.
    run.outputShapeKind = kOutputShapeTrueWithMeasures;
    ASSERT_EQ(S_OK, PrepareEngineSpatialReferences(m_services, params.Get(), run));
    for (ISpatialReference* reference :
         {run.contextSpatialReference.Get(), run.outputSpatialReference.Get()})
    {
        ASSERT_NE(nullptr, reference);
        // Measured routes need another M domain, so the run works with objects of its own. Setting
        // the domain on the shared ones would change the context's and the caller's references as
        // well.
        EXPECT_NE(own.Get(), reference);
        EXPECT_NE(output.Get(), reference);
        double low = -1.0;
        double high = -1.0;
        ASSERT_EQ(S_OK, reference->GetMDomain(&low, &high));
        EXPECT_EQ(0.0, low);
        // The upper end is 2147483648 / 10000 = 214748.3648, with 0 as the lower end.
        EXPECT_DOUBLE_EQ(2147483648.0 / 10000.0, high);
    }
    std::int32_t code = 0;
    run.outputSpatialReference->get_FactoryCode(&code);
    // The new reference is still the coordinate system the caller asked for; the factory code
    // comes through the change of the M domain.
    EXPECT_EQ(4326, code);
    // The references the caller gave keep their domain.
    double low = 0.0;
    double high = 0.0;
    output->GetMDomain(&low, &high);
    EXPECT_EQ(-100000.0, low);
    ReleaseEngineRunState(run);
}

TEST_F(EnginePreparationTest, CacheAttributesAreTheAvoidedRestrictionsImpedanceLengthAndTime)
{
    OpenStreets();
    // Two stops are needed for a route, one halfway between 'a' and 'b' and one halfway between
    // 'c' and 'd'. The solve has to come before the run is assembled, because the caches work on
    // its result.
    Add(u"Stops", Between('a', 'b', 0.5));
    Add(u"Stops", Between('c', 'd', 0.5));
    ASSERT_EQ(S_OK, Solve());
    EngineRunState run;
    StartEngineRunState(run, &m_engine, kEngineIid);
    run.context = m_context;
    run.network = m_dataset;
    // The order of these steps follows from what they hand on. The result step supplies
    // run.traversal and the restriction list is loaded next; wrap->Init takes both, and the caches
    // are then built on the finished wrap.
    ASSERT_EQ(S_OK, ReadEngineSolverSettings(run));
    ASSERT_EQ(S_OK, GetEngineSolveResult(run, nullptr));
    ASSERT_EQ(S_OK, LoadRestrictionAttributeList(run.restrictions, m_context.Get()));
    auto wrap = MakeMyUnk<CRVResultWrap>();
    ASSERT_EQ(S_OK, wrap->Init(run.traversal.Get(), run.restrictions));
    run.pathCache = MakeMyUnk<CRVPathCache>(wrap);
    run.junctionsCache = MakeMyUnk<CRVJunctionsCache>(wrap);
    run.turnsCache = MakeMyUnk<CRVTurnsCache>();
    // Unlike the path and junctions caches, this one does not get the wrap when it is made and has
    // to be given it here. The three of them then share the same view of the result.
    run.turnsCache->SetResultWrap(wrap);
    // Written in lower case on purpose of the lookup: the name is matched ignoring case, and the
    // column below carries the network's spelling, "Length".
    run.reading.LengthAttributeName = u"length";
    run.reading.TimeAttributeName = u"Minutes";
    ASSERT_EQ(S_OK, RegisterEngineCacheAttributes(run));
    EXPECT_EQ(kUnitsMeters, run.lengthAttributeUnits);
    EXPECT_EQ(kUnitsMinutes, run.timeAttributeUnits);
    // The impedance (minutes) once, then the length.
    const auto& attributes = run.pathCache->GetAttributes();
    // Traced: the impedance adds "Minutes", the length adds "Length", and the time attribute is
    // "Minutes" again and gets no second column. That leaves 2, with no restriction column in this
    // solve.
    ASSERT_EQ(2, attributes.GetSize());
    EXPECT_EQ(u"Minutes", std::u16string(attributes[0].name.GetText()));
    EXPECT_EQ(u"Length", std::u16string(attributes[1].name.GetText()));

    run.reading.TimeAttributeName = u"Hours";
    // A time attribute that cannot be registered fails the whole step. The caller is not left with
    // caches that silently lack the time column.
    EXPECT_EQ(E_UNEXPECTED, RegisterEngineCacheAttributes(run));
    ReleaseEngineRunState(run);
}
} // namespace
} // namespace rovadel::host::solvertest
