/*
 * Turns a lettered test map into a configured directions network and a path over it. The
 * constructor opens the dataset, loads the restriction attributes and applies the style's network
 * section, and sets the ready flag only if it reaches its end. Walk then builds a path by hand
 * from letters, while Solve takes one from the route solver; both hand it to the network only when
 * the route is ready. Both also record a two-letter label per path element, and Element searches
 * those labels. Problems found here become test failures, not exceptions.
 */
#include "support/generator/MapRoute.h"

#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "com/ClassFactory.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirLocaleI.h"
#include "config/CDirSetupI.h"
#include "config/DirectionsConfigFiles.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"
#include "host/NetworkIds.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "route/CPathElementIm.h"
#include "support/config/StyleBuilder.h"
#include "support/platform/TempFolder.h"
#include "support/route/PathBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace rovadel::test
{
namespace
{
// The locale the generator sets on the section before configuring: English.
class EnglishLocale : public CDirLocaleI
{
  public:
    const char16_t* GetLanguage() override { return u"en"; }
    const char16_t* GetCountry() override { return u""; }
    const char16_t* GetVariant() override { return u""; }
    const char16_t* GetCodePage() override { return u""; }
    void GetFullName(CMyString& name) override { name = u"en"; }
    // Stays pure here, so the class cannot be created directly; the object MakeMyUnk creates has
    // to supply it.
    virtual CMyUnknownI* GetUnknown() = 0;
};

// The network section of a style file holding just this style.
CMyUnkPtr<CDirConfigNetworkI> NetworkSection(const std::string& children)
{
    // Declared first so that the folder stays in scope until the file in it has been parsed.
    TempFolder folder;
    const std::string path =
        folder
            .Write("directions.xml",
                   DirectionsFileBuilder().Style(StyleBuilder("Car").Network(children)).Build())
            .string();
    const std::u16string wide(path.begin(), path.end());
    CMyUnkPtr<CDirConfigStylesI> styles;
    ParseStylesFile(wide.c_str(), styles);
    CMyUnkPtr<CDirConfigStyleI> style;
    CMyUnkPtr<CDirConfigNetworkI> network;
    // Each lookup needs the one before it. If the styles or the default style are missing, the
    // section stays null and the constructor reports it.
    if (styles)
        styles->GetDefaultStyle(style);
    if (style)
        style->GetNetwork(network);
    return network;
}

// Reads the directions setup through a temporary engine data object that is initialized with the
// dataset and also given it as source container. The chain stops at the first call that does not
// return S_OK. That records a failure but does not stop the caller, which passes on whatever
// pointer comes back.
CMyUnkPtr<CDirSetupI> SetupOfDataset(host::INetworkDataset* dataset)
{
    ComPtr<IDirectionsEngineInitializedData> data;
    CMyUnkPtr<CDirSetupI> setup;
    if (rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
            nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()) != S_OK ||
        data->Initialize(dataset) != S_OK || data->SetSourceContainer(dataset) != S_OK ||
        data->CopyDirectionsSetup(setup) != S_OK)
        ADD_FAILURE() << "no directions setup of the map's network";
    return setup;
}
} // namespace

// Parses the section before the other constructor opens the dataset. A section that could not be
// found arrives there as null and is reported there.
MapRoute::MapRoute(NetworkBuilder& net,
                   const std::string& networkChildren,
                   const std::vector<std::u16string>& avoided,
                   const std::vector<std::u16string>& prohibited)
    : MapRoute(net, NetworkSection(networkChildren), avoided, prohibited)
{
}

// The steps run in dependency order, and each early return leaves m_ready false with only the
// members built so far filled in. Callers should therefore check IsReady before relying on the
// network.
MapRoute::MapRoute(NetworkBuilder& net,
                   CMyUnkPtr<CDirConfigNetworkI> section,
                   const std::vector<std::u16string>& avoided,
                   const std::vector<std::u16string>& prohibited)
    : m_net(net)
{
    m_dataset = m_net.Build();
    if (!m_dataset)
    {
        ADD_FAILURE() << "the map's network does not open";
        return;
    }
    // The lookup needs an open dataset, which is why it is an optional member filled here and not
    // in the initializer list.
    m_lookup.emplace(m_dataset.Get(), m_net);
    m_network = MakeMyUnk<CRVDirNetwork>(m_dataset.Get(), nullptr);
    SRestrictionAttributeList restrictions;
    restrictions.loaded = 1;
    // Avoided and prohibited names share one list and differ only in the flag set on the entry. A
    // name given in both vectors yields two entries, one with each flag.
    for (const std::u16string& name : avoided)
    {
        SRestrictionAttribute entry;
        entry.name = qm::BString(name.c_str());
        entry.avoid = 1;
        restrictions.entries.Add(entry);
    }
    for (const std::u16string& name : prohibited)
    {
        SRestrictionAttribute entry;
        entry.name = qm::BString(name.c_str());
        entry.prohibit = 1;
        restrictions.entries.Add(entry);
    }
    // Init has to succeed first; if it fails, LoadAttributes is not called.
    if (!m_network->Init() || !m_network->LoadAttributes(restrictions))
    {
        ADD_FAILURE() << "the directions network does not load";
        return;
    }
    m_network->SetDirectionsSetup(SetupOfDataset(m_dataset.Get()));
    m_section = std::move(section);
    if (!m_section)
    {
        ADD_FAILURE() << "the network section does not read";
        return;
    }
    // This changes the section object the caller passed in, not a copy, so a style that shares the
    // section sees the English locale too. It has to come before Configure, which reads the
    // section.
    m_section->SetLocale(MakeMyUnk<EnglishLocale>());
    try
    {
        // An exception from a bad section is turned into a test failure, so the object still gets
        // constructed but is never marked ready.
        m_network->Configure(m_section);
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << "configuring the network: " << error.what();
        return;
    }
    m_ready = true;
}

// Adds one stop per character, solves, reads the first route into a path and labels its elements
// with map letters. Unlike in Walk, a "|" has no special meaning here. The returned reference is
// to the member, so a later Solve or Walk changes what it shows.
const CMyUnkPtr<CPathIm>& MapRoute::Solve(std::string_view stops)
{
    // Starting from a new path means that a failure before the route is read returns an empty path
    // and not the one from an earlier call.
    m_path = MakeMyUnk<CPathIm>();
    m_stretches.clear();
    ComPtr<host::ISolverContext> context;
    ComPtr<IUnknown> solver;
    ComPtr<IUnknown> stopsClass;
    if (!m_dataset || host::CreateRouteSolverContext(m_dataset.Get(), context.Put()) != S_OK ||
        context->get_Solver(solver.Put()) != S_OK ||
        context->get_ClassByName(com::BstrOwner(u"Stops").Get(), stopsClass.Put()) != S_OK)
    {
        ADD_FAILURE() << "no route solver over the map";
        return m_path;
    }
    auto cls = stopsClass.As<host::IFeatureClass>();
    std::int32_t nameField = -1;
    cls->FindField(com::BstrOwner(u"Name").Get(), &nameField);
    for (const char c : stops)
    {
        const auto [x, y] = m_net.Point(c);
        ComPtr<host::IFeature> feature;
        // Each stop is named by its letter.
        com::VariantOwner name;
        // The tag tells readers which variant field is valid. The text must come from
        // SysAllocString because a BSTR carries a length prefix that a plain character pointer
        // lacks.
        name.Get()->vt = VT_BSTR;
        name.Get()->bstrVal = SysAllocString(std::u16string(1, static_cast<char16_t>(c)).c_str());
        // Shape and name are set before Store, which writes the feature. A failing stop is
        // reported and the loop goes on with the next letter.
        if (cls->CreateFeature(feature.Put()) != S_OK ||
            feature->putref_Shape(host::NewPoint(x, y).Get()) != S_OK ||
            feature->put_Value(nameField, *name) != S_OK || feature->Store() != S_OK)
            ADD_FAILURE() << "the stop at " << c << " cannot be added";
    }
    ComPtr<IUnknown> result;
    if (solver.As<host::ISolver>()->Solve(nullptr) != S_OK ||
        context->get_Result(result.Put()) != S_OK)
    {
        ADD_FAILURE() << "the route does not solve";
        return m_path;
    }
    // The member's reference keeps the solver context alive after this call. The next Solve that
    // gets this far replaces it; Walk leaves it alone.
    m_solverContext = context;
    // The route input of the solve, as the directions read it: the path of its one route with
    // its stops.
    SAgentCoreValues core;
    core.TimeAttributeName = u"Minutes";
    core.LengthAttributeName = u"Length";
    ComPtr<IUnknown> routes;
    SRouteInput input;
    CMyUnkPtr<CPathI> solved;
    if (context->get_ClassByName(com::BstrOwner(u"Routes").Get(), routes.Put()) != S_OK ||
        BuildRouteInput(core, context.Get(), m_dataset.Get(), result.Get(),
                        routes.As<host::ITable>().Get(), SRestrictionAttributeList(),
                        input) != S_OK ||
        !input.route->GetPath(0, solved) || !solved)
    {
        ADD_FAILURE() << "the solve cannot be read into a route";
        return m_path;
    }
    // The cast is unchecked, so it relies on BuildRouteInput producing CPathIm objects. The new
    // pointer is built on the same unknown as the old one.
    m_path = CMyUnkPtr<CPathIm>(solved.GetUnk(), static_cast<CPathIm*>(solved.Get()));
    // The stretch of each edge element, by its edge and travel direction.
    std::string junctions;
    for (char c = 'a'; c <= 'z'; ++c)
    {
        try
        {
            if (m_lookup->Junction(c) >= 0)
                junctions.push_back(c);
        }
        catch (const std::exception&)
        {
            // not on the map
        }
    }
    // Keyed by edge and direction because one edge has a label for each way of travel: if edge 7
    // joins a and b, one direction gives "ab" and the other "ba".
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> stretches;
    for (const char a : junctions)
        for (const char b : junctions)
        {
            std::int32_t direction = 0;
            if (a != b)
                if (const std::int32_t eid = m_lookup->Edge(a, b, &direction); eid >= 0)
                    stretches[{eid, direction}] = std::string{a, b};
        }
    for (std::uint32_t i = 0; i < m_path->GetElementCount(); ++i)
    {
        CMyUnkPtr<CPathElementI> element;
        std::uint32_t eid = 0;
        // An element without a match still gets a label, which keeps m_stretches index for index
        // with the path's elements.
        std::string stretch = "??";
        if (m_path->GetElement(i, element) && element->GetElementID(eid))
        {
            // The reverse of the mapping in Walk: a path direction of 1 is along the edge, any
            // other value against it.
            const std::int32_t direction =
                element->GetDirection() == 1u ? host::kEdgeAlong : host::kEdgeAgainst;
            const auto found = stretches.find({static_cast<std::int32_t>(eid), direction});
            if (found != stretches.end())
                stretch = found->second;
        }
        m_stretches.push_back(stretch);
    }
    if (m_ready)
    {
        try
        {
            m_network->SetRoute(m_path);
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << "handing the path to the network: " << error.what();
        }
    }
    return m_path;
}

// Works in two passes over the letters: the first adds junctions and edges, the second the stops.
// For "ab|c" the path gets junction a, edge a-b in leg 0, junction b, edge b-c in leg 1 and
// junction c.
const CMyUnkPtr<CPathIm>& MapRoute::Walk(std::string_view letters)
{
    m_path = MakeMyUnk<CPathIm>();
    m_path->SetID(1);
    m_stretches.clear();
    const auto junction = [&](char name)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindJunction);
        element->SetElementID(static_cast<std::uint32_t>(m_lookup->Junction(name)));
        m_path->AddJunction(element);
    };
    std::uint32_t stop = 0;
    // Zero means that no letter has been read yet. A "|" leaves this value alone, so the edge
    // across the bar is still made.
    char previous = 0;
    for (const char c : letters)
    {
        if (c == '|')
        {
            ++stop;
            continue;
        }
        if (previous == 0)
        {
            junction(c);
            previous = c;
            continue;
        }
        std::int32_t direction = 0;
        const std::int32_t eid = m_lookup->Edge(previous, c, &direction);
        // The previous letter is kept when there is no edge, so the next letter is tried from the
        // last junction reached.
        if (eid < 0)
        {
            ADD_FAILURE() << "no edge from " << previous << " to " << c;
            continue;
        }
        const NetworkBuilder::Stretch s = m_net.StretchOf(previous, c);
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(static_cast<std::uint32_t>(eid));
        element->SetDirection(direction == host::kEdgeAlong ? 1u : 0u);
        element->SetFractions(0.0, 1.0);
        element->SetSourceID(static_cast<std::uint32_t>(s.sourceId));
        element->SetSourceOID(static_cast<std::uint32_t>(s.oid));
        // The stretch ends are scaled by 100, so a stretch from 0.25 to 0.5 is stored as 25 and
        // 50.
        element->SetSourcePositions(s.from * 100.0, s.to * 100.0);
        element->SetStopIndex(stop);
        m_path->AddElement(element);
        junction(c);
        m_stretches.push_back(std::string{previous, c});
        previous = c;
    }
    // A stop at the first letter, at each letter before a "|" and at the last letter.
    CMyUnkPtr<CDirStopsCollIm> stopsColl = MakeMyUnk<CDirStopsCollIm>();
    char last = 0;
    // Runs one step past the end, where c is 0 and closes the last leg as a "|" would. For "ab|c",
    // a is added at k = 0, b at k = 2 and c at k = 4. A single letter is both first and last and
    // gives two stops.
    for (std::size_t k = 0; k <= letters.size(); ++k)
    {
        const char c = k < letters.size() ? letters[k] : 0;
        if (c != '|' && c != 0)
        {
            if (last == 0)
                AddStop(*stopsColl, c);
            last = c;
            continue;
        }
        // With no letter read so far, as for empty input or a leading "|", there is nothing to
        // add.
        if (last != 0)
            AddStop(*stopsColl, last);
    }
    m_path->SetStops(stopsColl);
    if (m_ready)
    {
        try
        {
            m_network->SetRoute(m_path);
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << "handing the path to the network: " << error.what();
        }
    }
    return m_path;
}

void MapRoute::AddStop(CDirStopsCollIm& stops, char letter)
{
    CMyUnkPtr<CDirStopIm> stop = MakeMyUnk<CDirStopIm>();
    const char16_t name[2] = {static_cast<char16_t>(letter), u'\0'};
    stop->SetName(name);
    stops.Add(stop);
}

CMyUnkPtr<CNamesSetupI> MapRoute::Names() const
{
    CMyUnkPtr<CNamesSetupI> names;
    if (m_section)
        m_section->GetNamesSetup(names);
    return names;
}

// Returns the first match, so a stretch travelled twice gives its earlier index. Order counts:
// after Walk("ab|c") the labels are "ab" and "bc", so b to c is 1, while c to b fails the test.
// The 0 returned then is also a valid index, so it tells the caller nothing.
std::uint32_t MapRoute::Element(char a, char b) const
{
    for (std::size_t i = 0; i < m_stretches.size(); ++i)
        if (m_stretches[i][0] == a && m_stretches[i][1] == b)
            return static_cast<std::uint32_t>(i);
    ADD_FAILURE() << "the path does not travel from " << a << " to " << b;
    return 0;
}
} // namespace rovadel::test
