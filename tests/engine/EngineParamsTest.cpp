// The engine's parameters: their new-object values, the accessor conventions of their three
// faces, the lookup, the context a wrapped result names, and the defaults filled from a solver
// context on ASCII maps (the network's directions settings, stand-in agents, the configuration's
// default style, the solver's input classes) with the failures of the filling.

#include "engine/EngineParams.h"

#include "EngineDoubles.h"
#include "RVDirectionsEngineParams.h"
#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "host/geodatabase/Set.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/SolverTestSupport.h"
#include "platform/com/ErrorInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace rovadel::host::solvertest
{
namespace
{
using engine_test::AgentSettings;
using engine_test::ContextInFront;
using engine_test::StandInCompactAgent;
using engine_test::StandInStreetAgent;

// A new parameter object, with its class.
ComPtr<IRVDirectionsEngineParams> NewParams(RVDirectionsEngineParams** object = nullptr)
{
    // The new object arrives with a reference that Attach takes over without adding another, so
    // the returned pointer is the owner. The raw class pointer handed out through object holds no
    // reference; it is good just as long as the caller keeps the returned ComPtr, which is why
    // callers store both.
    RVDirectionsEngineParams* made = com::AllocOrThrow<RVDirectionsEngineParams>();
    if (object != nullptr)
        *object = made;
    return ComPtr<IRVDirectionsEngineParams>::Attach(made->FirstFace());
}

std::u16string TextOf(const std::function<HRESULT(BSTR*)>& get)
{
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, get(&text));
    return text == nullptr ? u"<none>" : TakeText(text);
}

// The start value -99 is none of the values the tests expect. A getter that answers S_OK without
// writing therefore shows up as -99 instead of passing for 0 or -1, which are real values of a new
// object.
std::int32_t NumberOf(const std::function<HRESULT(std::int32_t*)>& get)
{
    std::int32_t value = -99;
    EXPECT_EQ(S_OK, get(&value));
    return value;
}

// The comparison is with VARIANT_TRUE itself, which is -1. A getter that wrote a plain 1 would
// count as false here, so the helper also holds the getters to the automation form of a boolean.
bool IsTrue(const std::function<HRESULT(VARIANT_BOOL*)>& get)
{
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_EQ(S_OK, get(&value));
    return value == VARIANT_TRUE;
}

// Reads the reference count through a balanced AddRef and Release: Release returns what is left,
// which is the count before the call. The holder's own reference is part of it, so tests compare
// counts with a starting value rather than with a fixed number.
ULONG Count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// The default style of the shipped configuration, as the engine passes it.
std::u16string ConfigurationDefaultStyle()
{
    // The id is copied into a string before the parsed styles are let go at the end of the
    // function, so the result does not depend on their lifetime. A configuration without a default
    // style gives an empty string, which the fill treats like no style at all.
    CMyUnkPtr<CDirConfigStylesI> styles;
    ParseStylesFile(u"" ROVADEL_INSTALLED_DATA "/Rovadel/Directions/directions.xml", styles);
    CMyUnkPtr<CDirConfigStyleI> style;
    styles->GetDefaultStyle(style);
    return style ? std::u16string(style->GetId()) : std::u16string();
}

TEST(EngineParams, NewObjectHoldsItsDocumentedValues)
{
    // No context has been set and no fill has run, so what is read below is what the constructor
    // leaves behind. Callers of the fill depend on these values, because the fill tells a value
    // that was set beforehand from one that is still open.
    const auto params = NewParams();
    EXPECT_EQ(5, NumberOf([&](std::int32_t* v) { return params->get_LengthUnits(v); }));
    EXPECT_EQ(0, NumberOf([&](std::int32_t* v) { return params->get_OutputType(v); }));
    // The getters share one signature, so pointers to members can be walked in a loop and called
    // through the face with ->*. The four texts start as null BSTRs, not as empty ones.
    for (auto get :
         {&IRVDirectionsEngineParams::get_TimeAttributeName,
          &IRVDirectionsEngineParams::get_LengthAttributeName,
          &IRVDirectionsEngineParams::get_Language, &IRVDirectionsEngineParams::get_StyleName})
        EXPECT_EQ(u"<none>", TextOf([&](BSTR* t) { return (params.Get()->*get)(t); }));
    ComPtr<ISolverContext> context;
    ASSERT_EQ(S_OK, params->get_Context(context.Put()));
    EXPECT_FALSE(context);
    const auto inputs = params.As<IRVDirectionsInputs>();
    // An id field of -1 stands for "not known". With the three of them at -1, HasIdFields below
    // has to be false, and without input classes HasIncidentsAndFacilities is false as well.
    for (auto get :
         {&IRVDirectionsInputs::get_StopsIdField, &IRVDirectionsInputs::get_IncidentsIdField,
          &IRVDirectionsInputs::get_FacilitiesIdField})
        EXPECT_EQ(-1, NumberOf([&](std::int32_t* v) { return (inputs.Get()->*get)(v); }));
    EXPECT_FALSE(IsTrue([&](VARIANT_BOOL* v) { return inputs->get_HasIncidentsAndFacilities(v); }));
    EXPECT_FALSE(IsTrue([&](VARIANT_BOOL* v) { return inputs->get_HasIdFields(v); }));
    EXPECT_TRUE(
        IsTrue([&](VARIANT_BOOL* v) { return params.As<IRVDirectionsLookup>()->get_IsEmpty(v); }));
}

// The faces of one object follow two conventions for a null out pointer, and callers can see the
// difference. Moving a method to a shared helper for argument checks would have to keep the code
// that belongs to its face.
TEST(EngineParams, NullOutPointersAnswerEPointerOnTheParametersAndEInvalidArgOnTheOtherFaces)
{
    const auto params = NewParams();
    const auto inputs = params.As<IRVDirectionsInputs>();
    const auto lookup = params.As<IRVDirectionsLookup>();
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"get_Language", [&] { return params->get_Language(nullptr); }},
        {"get_LengthUnits", [&] { return params->get_LengthUnits(nullptr); }},
        {"get_Context", [&] { return params->get_Context(nullptr); }},
        {"get_JsonOptions", [&] { return params->get_JsonOptions(nullptr); }},
        {"get_CompactDirectionsContainer",
         [&] { return params->get_CompactDirectionsContainer(nullptr); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(E_POINTER, call()) << name;
    // GetFirst and GetSecond are asked for key 1, which a new lookup does not hold. They still
    // answer E_INVALIDARG, so the out pointer is checked before the key is looked up; otherwise
    // the answer would be S_FALSE.
    const std::pair<const char*, std::function<HRESULT()>> others[] = {
        {"get_Stops", [&] { return inputs->get_Stops(nullptr); }},
        {"get_FacilitiesIdField", [&] { return inputs->get_FacilitiesIdField(nullptr); }},
        {"get_HasIdFields", [&] { return inputs->get_HasIdFields(nullptr); }},
        {"get_IsEmpty", [&] { return lookup->get_IsEmpty(nullptr); }},
        {"GetFirst", [&] { return lookup->GetFirst(1, nullptr); }},
        {"GetSecond", [&] { return lookup->GetSecond(1, nullptr); }},
    };
    for (const auto& [name, call] : others)
        EXPECT_EQ(E_INVALIDARG, call()) << name;
}

TEST(EngineParams, TextsAreCopiedInAndOutAndNoValueIsChecked)
{
    const auto params = NewParams();
    BSTR given = SysAllocString(u"Minutes");
    ASSERT_EQ(S_OK, params->put_TimeAttributeName(given));
    // Changing the caller's buffer after the put shows whether the object kept the pointer or a
    // copy. With a kept pointer the getters below would return "Xinutes".
    given[0] = u'X';
    BSTR first = nullptr;
    BSTR second = nullptr;
    ASSERT_EQ(S_OK, params->get_TimeAttributeName(&first));
    ASSERT_EQ(S_OK, params->get_TimeAttributeName(&second));
    EXPECT_EQ(u"Minutes", std::u16string(first));
    // Two reads give two different buffers. The caller therefore owns what it gets and frees it,
    // as done below, without touching the object's text or another caller's.
    EXPECT_NE(first, second);
    SysFreeString(given);
    SysFreeString(first);
    SysFreeString(second);
    // A null text is accepted and puts the value back to unset, so the getter answers a null BSTR
    // again, just as on a new object.
    ASSERT_EQ(S_OK, params->put_TimeAttributeName(nullptr));
    EXPECT_EQ(u"<none>", TextOf([&](BSTR* t) { return params->get_TimeAttributeName(t); }));
    // Generate checks the codes, not the putters.
    EXPECT_EQ(S_OK, params->put_LengthUnits(7));
    // A negative output type is stored and read back as it is. A caller therefore learns of a
    // wrong code from a later step, where MapEngineOutputType answers E_UNEXPECTED for codes
    // outside 0 to 4.
    EXPECT_EQ(S_OK, params->put_OutputType(-3));
    EXPECT_EQ(-3, NumberOf([&](std::int32_t* v) { return params->get_OutputType(v); }));
}

TEST(EngineParams, ObjectsAreHeldWithOneReferenceAndTheOldOneIsReleased)
{
    const auto params = NewParams();
    ComPtr<ISet> first;
    ComPtr<ISet> second;
    ASSERT_EQ(S_OK, CreateSetObject(first.Put()));
    ASSERT_EQ(S_OK, CreateSetObject(second.Put()));
    // The count before the parameters know the set is the baseline for the checks that follow.
    // Traced for the first set: alone, then alone + 1 once held, still alone + 1 when put again,
    // alone + 2 while the getter's reference is out, and alone again after the replacement.
    const ULONG alone = Count(first.Get());
    ASSERT_EQ(S_OK, params->putref_SelectedRoutes(first.Get()));
    EXPECT_EQ(alone + 1, Count(first.Get()));
    // Putting the object that is already held must leave the count where it was. A putter that
    // added a reference without releasing the old one would leak here and show alone + 2.
    ASSERT_EQ(S_OK, params->putref_SelectedRoutes(first.Get()));
    EXPECT_EQ(alone + 1, Count(first.Get()));
    ComPtr<ISet> held;
    ASSERT_EQ(S_OK, params->get_SelectedRoutes(held.Put()));
    EXPECT_EQ(first.Get(), held.Get());
    EXPECT_EQ(alone + 2, Count(first.Get()));
    // The reference from the getter has to go first; otherwise the count after the replacement
    // would be alone + 1 although the parameters had released theirs.
    held.Reset();
    ASSERT_EQ(S_OK, params->putref_SelectedRoutes(second.Get()));
    EXPECT_EQ(alone, Count(first.Get()));
    // Null is a valid value for an object property: it releases what is held, and the second set
    // falls back to the count it had before it was put.
    ASSERT_EQ(S_OK, params->putref_SelectedRoutes(nullptr));
    EXPECT_EQ(alone, Count(second.Get()));

    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(S_OK, CreateSpatialReferenceFromEpsg(32610, reference.Put()));
    ASSERT_EQ(S_OK, params->putref_OutputSpatialReference(reference.Get()));
    ComPtr<ISpatialReference> out;
    ASSERT_EQ(S_OK, params->get_OutputSpatialReference(out.Put()));
    EXPECT_EQ(reference.Get(), out.Get());
}

TEST(EngineParams, FacesAndErrorInformationOfTheClass)
{
    RVDirectionsEngineParams* object = nullptr;
    // The class pointer is needed beside the face because GetClassID, GetClassName and
    // GetErrorSource are called on the class below. params keeps the object alive for those calls.
    const auto params = NewParams(&object);
    for (const IID& iid : {IidOf<IRVDirectionsEngineParams>(), IidOf<IRVDirectionsInputs>(),
                           IidOf<IRVDirectionsLookup>(), IidOf<ISupportErrorInfo>()})
    {
        ComPtr<IUnknown> face;
        EXPECT_EQ(S_OK, params->QueryInterface(iid, face.PutVoid()));
    }
    const auto support = params.As<ISupportErrorInfo>();
    // Error information is promised for the parameters face alone. For the inputs and the lookup
    // the answer is S_FALSE, a success code, so a caller has to compare with S_OK and must not use
    // SUCCEEDED to decide whether error information can be fetched.
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsEngineParams>()));
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsInputs>()));
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IidOf<IRVDirectionsLookup>()));
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(S_OK, object->GetClassID(&clsid));
    EXPECT_EQ(CLSID_RVDirectionsEngineParams, clsid);
    EXPECT_EQ(u"RVDirectionsEngineParams", std::u16string(object->GetClassName()));
    // The quotation marks belong to the source text itself, so they are escaped in the expected
    // literal.
    EXPECT_EQ(u"\"tovuRovadel.RVDirectionsEngineParams\"",
              std::u16string(object->GetErrorSource()));
}

TEST(EngineParams, LookupKeepsTheFirstValuesOfAKey)
{
    // The temporary returned by NewParams goes away at the end of this statement. The reference
    // that As took for the lookup face then keeps the whole object alive on its own.
    const auto lookup = NewParams().As<IRVDirectionsLookup>();
    ASSERT_EQ(S_OK, lookup->Add(-4, 10, 20));
    // Adding a key a second time succeeds but changes nothing: -4 keeps 10 and 20, and the pair 11
    // and 21 is dropped. A caller cannot tell from the return value whether its values were taken.
    EXPECT_EQ(S_OK, lookup->Add(-4, 11, 21));
    ASSERT_EQ(S_OK, lookup->Add(7, 30, 40));
    std::uint32_t value = 0;
    ASSERT_EQ(S_OK, lookup->GetFirst(-4, &value));
    EXPECT_EQ(10u, value);
    ASSERT_EQ(S_OK, lookup->GetSecond(-4, &value));
    EXPECT_EQ(20u, value);
    ASSERT_EQ(S_OK, lookup->GetSecond(7, &value));
    EXPECT_EQ(40u, value);
    // 77 marks the variable so that an untouched out value can be seen. An unknown key answers
    // S_FALSE and writes nothing, so callers must check for S_OK before they use the value.
    value = 77;
    EXPECT_EQ(S_FALSE, lookup->GetFirst(5, &value));
    EXPECT_EQ(S_FALSE, lookup->GetSecond(5, &value));
    EXPECT_EQ(77u, value);
    EXPECT_FALSE(IsTrue([&](VARIANT_BOOL* v) { return lookup->get_IsEmpty(v); }));
}

// Keeps the solver context of the base fixture and adds short ways to fill parameters from it, to
// put agents into it and to read values back. A test has to open a network before it calls Create
// or AddAgent, since both work on the context made there.
class EngineParamsTest : public SolverFixture
{
  protected:
    // A new object filled from context with the configuration's default style.
    HRESULT Create(ISolverContext* context, ComPtr<IRVDirectionsEngineParams>& params)
    {
        // The string behind c_str is a temporary that lives until the whole call has returned,
        // which is long enough for the fill.
        return CreateEngineParams(context, ConfigurationDefaultStyle().c_str(), params.Put());
    }

    void AddAgent(const char16_t* name, IUnknown* agent)
    {
        ComPtr<IAgentSet> agents;
        ASSERT_EQ(S_OK, m_context->get_Agents(agents.Put()));
        ASSERT_EQ(S_OK, agents->Add(Text(name), agent));
    }

    static std::u16string TextField(IRVDirectionsEngineParams* params,
                                    HRESULT (IRVDirectionsEngineParams::*get)(BSTR*))
    {
        return TextOf([&](BSTR* t) { return (params->*get)(t); });
    }

    static ComPtr<ISpatialReference> Reference(IRVDirectionsEngineParams* params)
    {
        ComPtr<ISpatialReference> reference;
        EXPECT_EQ(S_OK, params->get_OutputSpatialReference(reference.Put()));
        return reference;
    }

    static ComPtr<ISpatialReference> Epsg(std::int32_t code)
    {
        ComPtr<ISpatialReference> reference;
        EXPECT_EQ(S_OK, CreateSpatialReferenceFromEpsg(code, reference.Put()));
        return reference;
    }
};

TEST_F(EngineParamsTest, DefaultsOfAContextWithoutAgentsComeFromTheNetworkAndTheConfiguration)
{
    DrawMainStreetWithSideStreet();
    // The description is a copy, changed before the network is opened from it. Setting the default
    // length units explicitly ties the expected kilometers to the network's directions settings,
    // and the copy also serves as the expected value for the attribute names.
    NetworkDescription description = m_net.Description();
    ASSERT_TRUE(description.directions);
    description.directions->defaultLengthUnits = kUnitsKilometers;
    OpenDescription(description);
    ComPtr<IRVDirectionsEngineParams> params;
    // The context carries nothing beside its agents.
    ASSERT_EQ(S_FALSE, Create(m_context.Get(), params));
    // S_FALSE is a success code, and the object is handed out with it. Callers that compare with
    // S_OK would throw away filled parameters.
    ASSERT_TRUE(params);
    EXPECT_EQ(description.directions->timeAttribute,
              TextField(params.Get(), &IRVDirectionsEngineParams::get_TimeAttributeName));
    EXPECT_EQ(description.directions->lengthAttribute,
              TextField(params.Get(), &IRVDirectionsEngineParams::get_LengthAttributeName));
    EXPECT_EQ(u"Driving", TextField(params.Get(), &IRVDirectionsEngineParams::get_StyleName));
    EXPECT_EQ(u"en", TextField(params.Get(), &IRVDirectionsEngineParams::get_Language));
    EXPECT_EQ(kUnitsKilometers,
              NumberOf([&](std::int32_t* v) { return params->get_LengthUnits(v); }));
    EXPECT_EQ(0, NumberOf([&](std::int32_t* v) { return params->get_OutputType(v); }));
    ComPtr<ISpatialReference> own;
    ASSERT_EQ(S_OK, m_context->get_SpatialReference(own.Put()));
    // Without an agent that names an output reference, the context's own object is passed on. The
    // pointers are compared, so an equal copy would not do.
    EXPECT_EQ(own.Get(), Reference(params.Get()).Get());
    ComPtr<ISolverContext> context;
    ASSERT_EQ(S_OK, params->get_Context(context.Put()));
    EXPECT_EQ(m_context.Get(), context.Get());

    // A route solve: the stops with "StopOID", no incidents or facilities.
    const auto inputs = params.As<IRVDirectionsInputs>();
    ComPtr<IFeatureClass> stops;
    ASSERT_EQ(S_OK, inputs->get_Stops(stops.Put()));
    EXPECT_EQ(Class(u"Stops").Get(), stops.Get());
    std::int32_t stopOid = -1;
    Class(u"Stops")->FindField(Text(u"StopOID"), &stopOid);
    // This guard has to hold before the comparison below. Without it, a class lacking the field
    // would leave -1 on both sides and the check would pass for the wrong reason.
    ASSERT_GE(stopOid, 0);
    EXPECT_EQ(stopOid, NumberOf([&](std::int32_t* v) { return inputs->get_StopsIdField(v); }));
    EXPECT_EQ(-1, NumberOf([&](std::int32_t* v) { return inputs->get_IncidentsIdField(v); }));
    // For a route solve the stops' id field is enough. The unknown incidents field at -1 does not
    // make HasIdFields false, unlike a closest-facility solve, where both of its fields count.
    EXPECT_TRUE(IsTrue([&](VARIANT_BOOL* v) { return inputs->get_HasIdFields(v); }));
    EXPECT_FALSE(IsTrue([&](VARIANT_BOOL* v) { return inputs->get_HasIncidentsAndFacilities(v); }));
}

TEST_F(EngineParamsTest, WithoutAConfigurationStyleTheStyleIsTheFallbackName)
{
    DrawMainStreetWithSideStreet();
    Open();
    // Null and an empty string are two ways to pass no style, and both lead to the same fallback.
    // The cast gives the two list elements one type, without which the loop variable could not be
    // deduced.
    for (const char16_t* none : {static_cast<const char16_t*>(nullptr), u""})
    {
        ComPtr<IRVDirectionsEngineParams> params;
        ASSERT_TRUE(SUCCEEDED(CreateEngineParams(m_context.Get(), none, params.Put())));
        EXPECT_EQ(u"RV Halden", TextField(params.Get(), &IRVDirectionsEngineParams::get_StyleName));
    }
}

TEST_F(EngineParamsTest, AgentsSettingsComeFirstTheStreetAgentsBeforeTheCompactAgents)
{
    DrawMainStreetWithSideStreet();
    Open();
    // The street agent leaves the time attribute and the output reference open, while the compact
    // agent sets them. Language, style, units and output type are set by both with different
    // values, so the result shows for each value which agent it came from.
    AgentSettings street;
    street.language = u"de";
    street.style = u"Walking";
    street.lengthUnits = kUnitsMeters;
    street.outputType = 2;
    AgentSettings compact;
    compact.language = u"fr";
    compact.style = u"Driving";
    compact.timeAttribute = u"Length";
    compact.lengthUnits = kUnitsFeet;
    compact.outputType = 1;
    compact.outputReference = Epsg(4326);
    // The compact agent goes in first so that its values can be seen alone. Adding the street
    // agent afterwards must then override them, for example "fr" becomes "de" and output type 1
    // becomes 2.
    AddAgent(u"CompactStreetDirectionsAgent",
             MakeObject<StandInCompactAgent>(compact).As<IUnknown>().Get());
    {
        // The compact agent alone.
        ComPtr<IRVDirectionsEngineParams> params;
        ASSERT_TRUE(SUCCEEDED(Create(m_context.Get(), params)));
        EXPECT_EQ(u"fr", TextField(params.Get(), &IRVDirectionsEngineParams::get_Language));
        EXPECT_EQ(kUnitsFeet,
                  NumberOf([&](std::int32_t* v) { return params->get_LengthUnits(v); }));
        EXPECT_EQ(1, NumberOf([&](std::int32_t* v) { return params->get_OutputType(v); }));
    }
    AddAgent(u"StreetDirectionsAgent", MakeObject<StandInStreetAgent>(street).As<IUnknown>().Get());
    ComPtr<IRVDirectionsEngineParams> params;
    ASSERT_TRUE(SUCCEEDED(Create(m_context.Get(), params)));
    EXPECT_EQ(u"de", TextField(params.Get(), &IRVDirectionsEngineParams::get_Language));
    EXPECT_EQ(u"Walking", TextField(params.Get(), &IRVDirectionsEngineParams::get_StyleName));
    EXPECT_EQ(kUnitsMeters, NumberOf([&](std::int32_t* v) { return params->get_LengthUnits(v); }));
    EXPECT_EQ(2, NumberOf([&](std::int32_t* v) { return params->get_OutputType(v); }));
    // What the street agent has not set comes from the compact agent.
    EXPECT_EQ(u"Length",
              TextField(params.Get(), &IRVDirectionsEngineParams::get_TimeAttributeName));
    // The choice is made value by value, not agent by agent: in one and the same result the
    // language is the street agent's and the reference is the very object given by the compact
    // agent.
    EXPECT_EQ(compact.outputReference.Get(), Reference(params.Get()).Get());
}

TEST_F(EngineParamsTest, ValuesSetBeforeTheFillAreKept)
{
    DrawMainStreetWithSideStreet();
    Open();
    // The fill works on the class and not on a face, so the test keeps the class pointer.
    // CreateEngineParams could not be used here, as it makes its own object and leaves no moment
    // to set values before the fill.
    RVDirectionsEngineParams* object = nullptr;
    const auto params = NewParams(&object);
    const auto reference = Epsg(3857);
    ASSERT_EQ(S_OK, params->put_TimeAttributeName(Text(u"Length")));
    ASSERT_EQ(S_OK, params->put_StyleName(Text(u"Walking")));
    ASSERT_EQ(S_OK, params->put_Language(Text(u"de")));
    ASSERT_EQ(S_OK, params->putref_OutputSpatialReference(reference.Get()));
    ASSERT_EQ(S_OK, params->put_LengthAttributeName(Text(u"Minutes")));
    // The length units are the exception among the values set here. With no agent in the context
    // the fill overwrites kUnitsYards with the network's default, while the other six values stay.
    ASSERT_EQ(S_OK, params->put_LengthUnits(kUnitsYards));
    ASSERT_EQ(S_OK, params->put_OutputType(3));
    ASSERT_TRUE(SUCCEEDED(FillEngineParamsFromContext(*object, m_context.Get(),
                                                      ConfigurationDefaultStyle().c_str())));
    EXPECT_EQ(u"Length",
              TextField(params.Get(), &IRVDirectionsEngineParams::get_TimeAttributeName));
    EXPECT_EQ(u"Walking", TextField(params.Get(), &IRVDirectionsEngineParams::get_StyleName));
    EXPECT_EQ(u"de", TextField(params.Get(), &IRVDirectionsEngineParams::get_Language));
    EXPECT_EQ(reference.Get(), Reference(params.Get()).Get());
    EXPECT_EQ(u"Minutes",
              TextField(params.Get(), &IRVDirectionsEngineParams::get_LengthAttributeName));
    // Always the network's without agents; the output type keeps its value then.
    EXPECT_EQ(m_net.Description().directions->defaultLengthUnits,
              NumberOf([&](std::int32_t* v) { return params->get_LengthUnits(v); }));
    EXPECT_EQ(3, NumberOf([&](std::int32_t* v) { return params->get_OutputType(v); }));
}

TEST_F(EngineParamsTest, ClosestFacilityInputsAreIncidentsAndFacilitiesWithTheirIdFields)
{
    DrawMainStreetWithSideStreet();
    Open(true);
    ComPtr<IRVDirectionsEngineParams> params;
    ASSERT_TRUE(SUCCEEDED(Create(m_context.Get(), params)));
    const auto inputs = params.As<IRVDirectionsInputs>();
    EXPECT_TRUE(IsTrue([&](VARIANT_BOOL* v) { return inputs->get_HasIncidentsAndFacilities(v); }));
    // The stops stay unknown in a closest-facility solve, just as the incidents do in a route
    // solve. A reader of the inputs can therefore choose between the two kinds with
    // HasIncidentsAndFacilities.
    EXPECT_EQ(-1, NumberOf([&](std::int32_t* v) { return inputs->get_StopsIdField(v); }));
    EXPECT_GE(NumberOf([&](std::int32_t* v) { return inputs->get_IncidentsIdField(v); }), 0);
    EXPECT_GE(NumberOf([&](std::int32_t* v) { return inputs->get_FacilitiesIdField(v); }), 0);
    EXPECT_TRUE(IsTrue([&](VARIANT_BOOL* v) { return inputs->get_HasIdFields(v); }));
    ComPtr<IFeatureClass> facilities;
    ASSERT_EQ(S_OK, inputs->get_Facilities(facilities.Put()));
    EXPECT_EQ(Class(u"Facilities").Get(), facilities.Get());

    // Facilities without "FacilityOID": the id fields are not both known.
    auto context = MakeObject<ContextInFront>(m_context.Get());
    context->classes[u"Facilities"] = Class(u"CFRoutes").As<IUnknown>();
    // The second fill replaces the object in params. inputs still refers to the first one through
    // its own reference, so the checks below need a face of the new object.
    ASSERT_TRUE(SUCCEEDED(Create(context.Get(), params)));
    const auto partial = params.As<IRVDirectionsInputs>();
    EXPECT_EQ(-1, NumberOf([&](std::int32_t* v) { return partial->get_FacilitiesIdField(v); }));
    // The two flags answer different questions. The classes are both there, which is enough for
    // HasIncidentsAndFacilities, but one id field is -1, which turns HasIdFields false.
    EXPECT_TRUE(IsTrue([&](VARIANT_BOOL* v) { return partial->get_HasIncidentsAndFacilities(v); }));
    EXPECT_FALSE(IsTrue([&](VARIANT_BOOL* v) { return partial->get_HasIdFields(v); }));
}

TEST_F(EngineParamsTest, ContextWhoseResultStandsForAnotherIsHeldAsThatContext)
{
    DrawMainStreetWithSideStreet();
    Open();
    const auto params = NewParams();
    // The result of this context wraps the result of m_context. The putter follows it and holds
    // the context behind the result, so get_Context answers m_context and not the object that was
    // put.
    auto wrapping = MakeObject<ContextInFront>(m_context.Get(),
                                               engine_test::WrappedResultOf(m_context.Get()).Get());
    ASSERT_EQ(S_OK, params->putref_Context(wrapping.Get()));
    ComPtr<ISolverContext> held;
    ASSERT_EQ(S_OK, params->get_Context(held.Put()));
    EXPECT_EQ(m_context.Get(), held.Get());

    // A context whose result object cannot be had is refused and nothing changes.
    auto failing = MakeObject<ContextInFront>(m_context.Get());
    // The putter needs the result object to find out which context to hold. Its failure is passed
    // on as it is, and the context held before stays in place, so a failed put does not leave the
    // parameters without one.
    failing->resultAnswer = E_ACCESSDENIED;
    EXPECT_EQ(E_ACCESSDENIED, params->putref_Context(failing.Get()));
    ASSERT_EQ(S_OK, params->get_Context(held.Put()));
    EXPECT_EQ(m_context.Get(), held.Get());
    ASSERT_EQ(S_OK, params->putref_Context(nullptr));
    ASSERT_EQ(S_OK, params->get_Context(held.Put()));
    EXPECT_FALSE(held);
}

TEST_F(EngineParamsTest, FailuresOfTheFillHandOutNoObject)
{
    DrawMainStreetWithSideStreet();
    NetworkDescription description = m_net.Description();
    description.directions.reset();
    OpenDescription(description);
    ComPtr<IRVDirectionsEngineParams> params;
    // The network opened above has no directions settings, yet a null out pointer answers
    // E_POINTER and a null context E_INVALIDARG. The arguments are thus judged before the settings
    // are read.
    EXPECT_EQ(E_POINTER, CreateEngineParams(m_context.Get(), u"Driving", nullptr));
    EXPECT_EQ(E_INVALIDARG, CreateEngineParams(nullptr, u"Driving", params.Put()));
    EXPECT_FALSE(params);

    // No directions settings: the product's failure, without error information (an older one
    // is not left in its place).
    SetErrorInfo(0, nullptr);
    ComPtr<ICreateErrorInfo> older;
    ASSERT_EQ(S_OK, CreateErrorInfo(older.Put()));
    // An error object is left on the thread on purpose. GetErrorInfo answering S_FALSE after the
    // failure shows that the fill cleared it, so a caller cannot mistake the older text for the
    // reason of this failure.
    SetErrorInfo(0, older.As<IErrorInfo>().Get());
    EXPECT_EQ(MakeHResult(0x80045028u), Create(m_context.Get(), params));
    EXPECT_FALSE(params);
    ComPtr<IErrorInfo> info;
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, info.Put()));
}

TEST_F(EngineParamsTest, FailuresOfTheContextsFaces)
{
    DrawMainStreetWithSideStreet();
    Open();
    ComPtr<IRVDirectionsEngineParams> params;
    struct Case
    {
        const char* what;
        std::function<void(ContextInFront&)> change;
        HRESULT answer;
    };
    const Case cases[] = {
        {"no network face",
         [](ContextInFront& c)
         { RefuseInterface<INetworkContext>(static_cast<ISolverContext*>(&c)); },
         E_UNEXPECTED},
        {"no stops class", [](ContextInFront& c) { c.classes[u"Stops"] = nullptr; }, E_UNEXPECTED},
        {"stops that are no feature class",
         [this](ContextInFront& c) { c.classes[u"Stops"] = Result(); }, E_UNEXPECTED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto context = MakeObject<ContextInFront>(m_context.Get());
        c.change(*context);
        EXPECT_EQ(c.answer, Create(context.Get(), params));
        EXPECT_FALSE(params);
    }
    // A solver of no known kind.
    ASSERT_EQ(S_OK, RefuseInterface<IRouteSolver>(m_solver.Get()));
    // The refusal is set on the solver shared by the fixture and remains in force, so this check
    // comes after the table. With the route face refused and no other known kind, the fill cannot
    // tell which input classes to look for.
    EXPECT_EQ(E_UNEXPECTED, Create(m_context.Get(), params));
    EXPECT_FALSE(params);
}
} // namespace
} // namespace rovadel::host::solvertest
