/*
 * Runs the street-directions agent on a solved route and turns its result into text lines and, on
 * request, an XML document. StreetAgentRouteDirections adds the agent to the solver context, sets
 * up its core, renames the stop rows and only then executes it, as the agent reads those rows
 * while it runs. The helpers before it turn the resulting objects into UTF-8 strings, from the
 * container down through routes and directions to events. Failures that leave no usable result are
 * thrown as DirectionsError.
 */
#include "agents/StreetAgentDirections.h"

#include "RVStreetDirectionsAgent.h"
#include "RouteCommandSetup.h"
#include "agents/AgentClasses.h"
#include "agents/DirectionLines.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "host/ObjectArray.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/Crt.h"

#include <string>
#include <vector>

namespace rovadel::directions
{
namespace
{
using rovadel::crt::Utf16ToUtf8;
using rovadel::crt::Utf8ToUtf16;

// Marked as not returning, and callers rely on it: the code after a Fail uses the pointers that
// were just tested.
[[noreturn]] void Fail(const std::string& what) { throw DirectionsError(what); }

// What the thread's error object says, after ": "; empty without one.
std::string ErrorText()
{
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it, so the text can be fetched
    // only once per failure.
    if (GetErrorInfo(0, info.Put()) != S_OK || !info)
        return {};
    com::BstrOwner text;
    info->GetDescription(text.Put());
    return text.IsEmpty() ? std::string() : ": " + Utf16ToUtf8(std::u16string(text.View()));
}

// The typed texts of a direction or an event, empty ones left out.
template <class Texts> std::vector<std::pair<std::int32_t, std::string>> TypedStrings(Texts& texts)
{
    std::vector<std::pair<std::int32_t, std::string>> strings;
    std::int32_t count = 0;
    texts.get_StringCount(&count);
    for (std::int32_t k = 0; k < count; ++k)
    {
        com::BstrOwner text;
        std::int32_t type = 0;
        // A text that cannot be read, is empty or has no type is skipped, so the list can be
        // shorter than count and its positions are not the source's indices.
        if (FAILED(texts.get_String(k, text.Put())) || text.IsEmpty() ||
            FAILED(texts.get_StringType(k, &type)))
            continue;
        strings.emplace_back(type, Utf16ToUtf8(std::u16string(text.View())));
    }
    return strings;
}

// The first text of the type wins. An empty result means that there was none, as TypedStrings
// drops empty texts.
std::string StringOf(const std::vector<std::pair<std::int32_t, std::string>>& strings,
                     std::int32_t type)
{
    for (const auto& [t, text] : strings)
        if (t == type)
            return text;
    return {};
}

// The instruction: the general, departure and arrival strings in order; whether it is an
// arrival's or a departure's.
std::string Instruction(const std::vector<std::pair<std::int32_t, std::string>>& strings,
                        bool* arrival = nullptr,
                        bool* departure = nullptr)
{
    std::string said;
    for (const auto& [type, text] : strings)
        if (type == tovuDSTGeneral || type == tovuDSTDepart || type == tovuDSTArrive)
        {
            // Parts are joined by one space in their stored order, not by type: "Turn left" and
            // "Arrive at Depot" give "Turn left Arrive at Depot".
            said += (said.empty() ? "" : " ") + text;
            // The flags are only ever raised and never cleared, so the caller's variables must
            // start as false.
            if (arrival != nullptr && type == tovuDSTArrive)
                *arrival = true;
            if (departure != nullptr && type == tovuDSTDepart)
                *departure = true;
        }
    return said;
}

// Reads the texts once and picks each column from that list; a column without a text stays empty.
DirectionLineItem LineOf(IRVStreetDirection& direction)
{
    DirectionLineItem line;
    const auto strings = TypedStrings(direction);
    line.instruction = Instruction(strings, &line.arrival, &line.departure);
    line.length = StringOf(strings, tovuDSTLength);
    line.street = StringOf(strings, tovuDSTStreetName);
    line.time = StringOf(strings, tovuDSTTime);
    line.cumulative = StringOf(strings, tovuDSTCumulativeLength);
    std::int32_t type = 0;
    direction.get_ManeuverType(&type);
    const char16_t* name = com::ManeuverTypeName(type);
    // A maneuver type without a name is shown as "?", so the line is still produced.
    line.maneuver = Utf16ToUtf8(name != nullptr ? name : u"?");
    direction.get_TurnAngle(&line.turnAngle);
    ComPtr<host::IObjectArray> events;
    std::int32_t count = 0;
    // Events are optional: if they cannot be had, the line is returned without them.
    if (SUCCEEDED(direction.get_Events(events.Put())) && events &&
        SUCCEEDED(events->get_Count(&count)))
        for (std::int32_t e = 0; e < count; ++e)
        {
            ComPtr<IUnknown> element;
            events->get_Element(e, element.Put());
            const auto event = element.As<IRVStreetDirectionEvent>();
            if (!event)
                continue;
            // Only the instruction texts of an event are used, so one that carries, say, just a
            // length adds nothing to the line.
            std::string said = Instruction(TypedStrings(*event));
            if (!said.empty())
                line.events.push_back(std::move(said));
        }
    return line;
}

// The texts of every route of the container, in order.
DirectionLineTexts ContainerTexts(IRVStreetDirectionsContainer& container)
{
    // The routes share one list of summaries and one of lines, with no mark where one route ends
    // and the next begins.
    DirectionLineTexts out;
    std::int32_t routes = 0;
    container.get_Count(&routes);
    for (std::int32_t r = 0; r < routes; ++r)
    {
        ComPtr<IRVStreetDirections> route;
        // An unreadable route ends the run, while an unreadable summary or single direction below
        // is merely left out.
        if (FAILED(container.get_Item(r, route.Put())) || !route)
            Fail("the directions of a route cannot be read");
        ComPtr<IRVStreetDirection> summary;
        if (SUCCEEDED(route->get_Summary(summary.Put())) && summary)
            for (const auto& [type, text] : TypedStrings(*summary))
                if (type == tovuDSTSummary)
                    out.summary.push_back(text);
        std::int32_t count = 0;
        route->get_DirectionCount(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IRVStreetDirection> direction;
            if (SUCCEEDED(route->get_Direction(i, direction.Put())) && direction)
                out.items.push_back(LineOf(*direction));
        }
    }
    return out;
}

// The route command's stops carry names it made up ("Stop 2"): each row is named anew by the
// stop's place in the command's list with the word of the directions' language, before the agent
// reads the stops.
void NameStopRows(const host::osm::SolvedRoute& solved, const std::u16string& label)
{
    if (label.empty())
        return;
    ComPtr<IUnknown> found;
    // Without the class or its name field the stops keep the names they have; this is not treated
    // as an error.
    if (FAILED(solved.context->get_ClassByName(com::BstrOwner(u"Stops").Get(), found.Put())))
        return;
    const auto stops = found.As<host::IFeatureClass>();
    std::int32_t field = -1;
    if (!stops || FAILED(stops->FindField(com::BstrOwner(u"Name").Get(), &field)) || field < 0)
        return;
    for (const auto& [oid, index] : solved.stopRows)
    {
        ComPtr<host::IFeature> row;
        if (FAILED(stops->GetFeature(oid, row.Put())) || !row)
            continue;
        // The index counts from 0 and the shown number from 1, so the label "Stop" with index 0
        // gives "Stop 1".
        const com::BstrOwner name(label + u" " + Utf8ToUtf16(std::to_string(index + 1)));
        // The variant only borrows the string that name owns. It must not be cleared here, or the
        // string would be freed twice.
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = name.Get();
        // A row that cannot be fetched is skipped above, but a failed write stops the run, so the
        // directions never mix old and new names because of it.
        if (FAILED(row->put_Value(field, value)) || FAILED(row->Store()))
            Fail("the stops cannot be named");
    }
}
} // namespace

StreetAgentReport StreetAgentRouteDirections(const host::osm::SolvedRoute& solved,
                                             const DirectionsOptions& options,
                                             const StreetAgentOutput& output)
{
    // A program that links the library statically plugs its classes in itself.
    com::PlugClass<RVDirectionsEngineInitializedData>(com::CLSID_RVDirectionsEngineInitializedData);
    PlugAgentClasses();
    com::AttachModule();

    // The plain pointer is kept beside the interface because the core is reached through it. It is
    // valid only as long as agent holds its reference.
    auto* object = com::AllocOrThrow<agents::RVStreetDirectionsAgent>();
    const auto agent = ComPtr<IRVStreetDirectionsAgent3>::Attach(object->FirstFace());
    ComPtr<host::IAgentSet> agents;
    if (FAILED(solved.context->get_Agents(agents.Put())) || !agents ||
        FAILED(agents->Add(com::BstrOwner(u"StreetDirectionsAgent").Get(), agent.Get())))
        Fail("the street-directions agent cannot join the solve");
    const auto context = solved.context.As<host::ISolverContextReference>();
    // The result is not tested here but handed to SetUpRouteCommandCore along with the core it
    // concerns.
    const HRESULT initialized =
        agent.As<host::IRVAgent>()->Initialize(solved.dataset.Get(), context.Get());
    DirectionsSession settings;
    SetUpRouteCommandCore(object->Core(), initialized, options, settings);
    // Comes after the setup, which receives the settings that hold the label, and before Execute,
    // which reads the rows.
    NameStopRows(solved, settings.stopLabel);

    StreetAgentReport report;
    report.notices = settings.notices;
    {
        // The block limits the locale to the generating step; it ends before the container is read
        // and the lines are formatted.
        const ScopedDirectionsLocale locale(*object->Core().Generator);
        if (FAILED(agent->Execute(nullptr, nullptr)))
            Fail("generating the directions failed" + ErrorText());
    }
    ComPtr<IRVStreetDirectionsContainer> container;
    if (FAILED(agent->get_DirectionsContainer(container.Put())) || !container)
        Fail("the agent holds no directions");
    report.lines = FormatDirectionLines(ContainerTexts(*container), options.details);
    // A file name of "-" returns the document in the report, any other name writes it to that
    // file, and an empty one produces no document.
    if (output.xmlFile == "-")
    {
        com::BstrOwner xml;
        if (FAILED(container.As<IRVStreetDirectionsContainerImpl>()->get_XML(xml.Put())))
            Fail("the directions document cannot be made");
        report.xml = Utf16ToUtf8(std::u16string(xml.View()));
    }
    else if (!output.xmlFile.empty() &&
             FAILED(container->SaveAsXML(com::BstrOwner(Utf8ToUtf16(output.xmlFile)).Get())))
        Fail("the directions document cannot be written to " + output.xmlFile);
    return report;
}
} // namespace rovadel::directions
