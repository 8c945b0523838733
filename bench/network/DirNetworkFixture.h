/*
 * Takes an opened dataset to a directions network that holds a solved route and can be read
 * element by element. Init comes first, since Solve relies on the dataset, data, section and
 * network it stores. Solve then runs the route solver, copies the traversed edges into path and
 * hands the route to the network. Both return false with a text in error on failure.
 * SolveGridRoute chains the two on a grid dataset that is built once and shared by later calls.
 */
#pragma once

// The directions network of a benchmark route: the installed configuration's default style (its
// network section and the setup its initialized data builds) over an opened network dataset, and
// a route solved through given points whose edges, in travel order, come from the wrapped
// traversal result (the per-solve caches are left empty). DirectionsGrid is the city grid of
// GridNetwork.h written with directions settings; SolveGridRoute solves the benchmarks' long grid
// route on it.

#include "../host/GridNetwork.h"
#include "../host/SolverBenchSupport.h"
#include "com/ClassFactory.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirLocaleI.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "network/CRVDirNetwork.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVResultWrap.h"
#include "network/CRVTurnsCache.h"
#include "network/SRestrictionAttributeList.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/CRouteIm.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::bench
{
namespace dirnetwork
{

// Members are destroyed in reverse order, so the network goes before the section, data and dataset
// it was set up from. Readers take the element count and the route from path, which is filled only
// by Solve.
struct SDirNetworkFixture
{
    ComPtr<host::INetworkDataset> dataset;
    ComPtr<IDirectionsEngineInitializedData> data;
    CMyUnkPtr<CDirConfigNetworkI> section;
    CMyUnkPtr<CRVDirNetwork> network;
    CMyUnkPtr<CPathIm> path;
    std::string error;

    // Returns false so that a failing step can record its text and leave in one return statement.
    bool Fail(std::string text)
    {
        error = std::move(text);
        return false;
    }

    // The edges of the solve through points, in travel order, at most limit of them.
    bool Solve(const std::vector<std::pair<double, double>>& points, std::uint32_t limit)
    {
        ComPtr<host::ISolverContext> context;
        if (FAILED(host::CreateRouteSolverContext(dataset.Get(), context.Put())))
            return Fail("no solver context");
        ComPtr<IUnknown> solverObject;
        context->get_Solver(solverObject.Put());
        // One solver object is asked for two interfaces: ISolverSettings to choose the impedance
        // and ISolver to run. Either may come back null, so both are tested before use.
        auto solver = solverObject.As<host::ISolver>();
        auto settings = solverObject.As<host::ISolverSettings>();
        if (!solver || !settings || FAILED(settings->put_ImpedanceAttributeName(Text(u"Minutes"))))
            return Fail("no route solver");
        std::vector<std::int32_t> oids;
        // AddStops has already written its message into error, so calling Fail here would
        // overwrite it.
        if (!AddStops(context.Get(), points, &oids, &error))
            return false;
        // Only S_OK counts as solved; another success code, such as S_FALSE, ends here too.
        if (solver->Solve(nullptr) != S_OK)
            return Fail("the route was not solved: " + LastErrorText());
        ComPtr<IUnknown> result;
        context->get_Result(result.Put());
        SRestrictionAttributeList restrictions;
        // The same list goes to the result wrapper and later to LoadAttributes, so it is loaded
        // before either of them.
        if (FAILED(LoadRestrictionAttributeList(restrictions, context.Get())))
            return Fail("no restriction list");
        CMyUnkPtr<CRVResultWrap> wrap = MakeMyUnk<CRVResultWrap>();
        if (FAILED(wrap->Init(result.Get(), restrictions)))
            return Fail("the traversal result was not wrapped");
        path = MakeMyUnk<CPathIm>();
        path->SetID(1);
        for (const SRVEdgeRecord& edge : wrap->GetEdges())
        {
            // Tested before an element is added, so the path never exceeds limit; edges skipped
            // below do not count towards it.
            if (path->GetElementCount() == limit)
                break;
            // An edge whose two positions are equal covers no distance and would put an empty
            // element in the path.
            if (edge.fromPosition == edge.toPosition)
                continue;
            CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
            element->SetElementType(kElementKindEdge);
            element->SetElementID(static_cast<std::uint32_t>(edge.key.elementId));
            element->SetTraversalID(static_cast<std::uint32_t>(edge.key.traversalId));
            element->SetDirection(edge.IsAlong() ? 1u : 0u);
            // Each element spans its whole edge, whatever positions the record holds, so an edge
            // the route covers only in part counts in full.
            element->SetFractions(0.0, 1.0);
            element->SetSourceID(static_cast<std::uint32_t>(edge.key.sourceId));
            element->SetSourceOID(static_cast<std::uint32_t>(edge.key.sourceOid));
            path->AddElement(element);
        }
        // A limit of 0 or 1 therefore fails as well, however long the solved route is.
        if (path->GetElementCount() < 2)
            return Fail("the route has too few edges");

        CMyUnkPtr<CRouteIm> route = MakeMyUnk<CRouteIm>();
        // The route is given the same path object that the fixture keeps, so element numbers taken
        // from path are valid for the network too.
        route->AddPath(path);
        CMyUnkPtr<CDirSetupI> setup;
        // The setup is copied from the initialized data only once the attributes have loaded. The
        // setup, the solve data and the section then follow in that order.
        if (!network->LoadAttributes(restrictions) || data->CopyDirectionsSetup(setup) != S_OK)
            return Fail("no attributes or no setup");
        network->SetDirectionsSetup(setup);
        if (!network->SetSolveData(route, MakeMyUnk<CRVPathCache>(), MakeMyUnk<CRVJunctionsCache>(),
                                   MakeMyUnk<CRVTurnsCache>()))
            return Fail("the solve data was refused");
        network->Configure(section);
        return true;
    }

    bool Init(host::INetworkDataset* opened)
    {
        dataset = opened;
        // The installed configuration of the source tree.
        setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1);
        // Creation, Initialize and SetSourceContainer run in this order, each only if the one
        // before returned S_OK.
        if (rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()) != S_OK ||
            data->Initialize(dataset.Get()) != S_OK ||
            data->SetSourceContainer(dataset.Get()) != S_OK)
            return Fail("no initialized data");
        CMyUnkPtr<CDirConfigI> config;
        if (data->GetDirectionsConfig(config) != S_OK || !config)
            return Fail("no directions configuration");
        // Styles, default style and network section are each asked for only when the previous one
        // exists. A gap anywhere leaves section null, which the single test further down catches.
        CMyUnkPtr<CDirConfigStylesI> styles;
        config->GetStyles(styles);
        CMyUnkPtr<CDirConfigStyleI> style;
        if (styles)
            styles->GetDefaultStyle(style);
        if (style)
            style->GetNetwork(section);
        CMyUnkPtr<CDirLocaleI> locale;
        if (!section || !CreateDirLocale(u"en-US", locale))
            return Fail("no network section");
        // Solve passes this section to Configure, so its locale is set here, beforehand.
        section->SetLocale(locale);
        network = MakeMyUnk<CRVDirNetwork>(dataset.Get(), nullptr);
        if (!network->Init())
            return Fail("the directions network was not initialised");
        return true;
    }
};

// The city grid with directions settings: "Length" and "Minutes", the streets named by "Name".
inline ComPtr<host::INetworkDataset> DirectionsGrid(std::string* error)
{
    static ComPtr<host::INetworkDataset> dataset;
    static std::string failure;
    // Runs once, on the first call. Later calls get the same dataset, or the same failure text,
    // without building again. The two statics above are declared first because the lambda writes
    // to them.
    static const bool built = [&]
    {
        host::NetworkDescription description = GridNetworkDescription(kGridSize);
        host::DirectionsDescription directions;
        directions.lengthAttribute = u"Length";
        directions.timeAttribute = u"Minutes";
        directions.defaultLengthUnits = host::kUnitsMeters;
        description.directions = directions;
        host::SourceDirectionsDescription names;
        host::NameFieldSet primary;
        primary.fields[2] = u"Name";
        names.nameSets = {primary};
        // Only the first source gets the street names, so the description must have at least one
        // source.
        description.sources.front().directions = names;
        const std::string path = "/vsimem/dir-network-bench/grid.gpkg";
        ComPtr<host::IWorkspace> workspace;
        // Each step needs the one before it, and only the last fills dataset. A non-null dataset
        // therefore means that all three succeeded, which is what the lambda returns.
        if (FAILED(host::CreateGeoPackageWorkspace(path, workspace.Put())) ||
            FAILED(host::WriteNetworkDataset(workspace.Get(), description)) ||
            FAILED(host::OpenNetworkDataset(workspace.Get(), dataset.Put())))
            failure = "cannot build the grid: " + host::LastNetworkError();
        return static_cast<bool>(dataset);
    }();
    if (!built)
        *error = failure;
    return dataset;
}

} // namespace dirnetwork

using dirnetwork::DirectionsGrid;
using dirnetwork::SDirNetworkFixture;

// Around the grid's edge from its south-west corner, then back and forth along rows 1 and 2: the
// first limit edges of that solve on DirectionsGrid (false, with f.error, when fewer).
inline bool SolveGridRoute(SDirNetworkFixture& f, std::uint32_t limit)
{
    ComPtr<host::INetworkDataset> grid = DirectionsGrid(&f.error);
    // With 100 junctions a side, the straight legs come to 99 + 99 + 99 + 98 + 99 + 1 + 99 = 594
    // edges, so a limit of 500 is reached on the last leg, along row 2. Solve accepts a shorter
    // path, hence the final comparison; when that alone fails, error stays empty and the caller
    // supplies its own text.
    return grid && f.Init(grid.Get()) &&
           f.Solve({GridPoint(0, 0), GridPoint(kGridSize - 1, 0),
                    GridPoint(kGridSize - 1, kGridSize - 1), GridPoint(0, kGridSize - 1),
                    GridPoint(0, 1), GridPoint(kGridSize - 1, 1), GridPoint(kGridSize - 1, 2),
                    GridPoint(0, 2)},
                   limit) &&
           f.path->GetElementCount() == limit;
}
} // namespace rovadel::bench
