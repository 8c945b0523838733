#pragma once

// The staircase route of the engine's writer benchmarks: one block east and one block north from
// stop to stop across the city grid (bench/host/GridNetwork.h), solved once, and result trees of
// n direction items of two elements each over it.

#include "GridNetwork.h"
#include "SolverBenchSupport.h"
#include "agents/RouteInput.h"
#include "agents/SAgentCoreValues.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirectionsImpl.h"
#include "generator/CRouteItemI.h"
#include "generator/DirStringTags.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverFactory.h"
#include "language/CLngStringIm.h"
#include "language/CLngTextIm.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/AutomationOwners.h"
#include "platform/win/Crt.h"
#include "route/CRouteIm.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::bench
{
inline constexpr int kLargestItemCount = 100;

// The staircase route, solved once: one block east and one block north from stop to stop, so
// that every leg turns twice; enough elements for two per item of the largest result tree.
struct StaircaseRoute
{
    std::string error;
    ComPtr<host::ISolverContext> context;
    SRouteInput input;
    ComPtr<host::ISpatialReference> reference;
};

inline const StaircaseRoute& Staircase()
{
    static const StaircaseRoute route = []
    {
        StaircaseRoute r;
        host::INetworkDataset* grid = SharedGrid(&r.error);
        if (grid == nullptr)
            return r;
        if (FAILED(host::CreateRouteSolverContext(grid, r.context.Put())))
        {
            r.error = "cannot create a route context";
            return r;
        }
        std::vector<std::pair<double, double>> stops;
        for (int k = 0; k <= 2 * kLargestItemCount / 3 + 2; ++k)
            stops.push_back(MidBlock(10 + k, 10 + k));
        std::vector<std::int32_t> oids;
        ComPtr<IUnknown> solver;
        r.context->get_Solver(solver.Put());
        if (!AddStops(r.context.Get(), stops, &oids, &r.error))
            return r;
        if (!solver || solver.As<host::ISolver>()->Solve(nullptr) != S_OK)
        {
            r.error = "the staircase route cannot be solved: " + LastErrorText();
            return r;
        }
        SAgentCoreValues core;
        core.TimeAttributeName = u"Minutes";
        core.LengthAttributeName = u"Length";
        SRestrictionAttributeList restrictions;
        LoadRestrictionAttributeList(restrictions, r.context.Get());
        ComPtr<IUnknown> result;
        ComPtr<IUnknown> routes;
        r.context->get_Result(result.Put());
        r.context->get_ClassByName(rovadel::com::BstrOwner(u"Routes"), routes.Put());
        if (FAILED(BuildRouteInput(core, r.context.Get(), grid, result.Get(),
                                   routes.As<host::ITable>().Get(), restrictions, r.input)) ||
            !r.input.route || r.input.route->GetPathCount() != 1)
        {
            r.error = "the staircase route cannot be read";
            return r;
        }
        CMyUnkPtr<CPathI> path;
        r.input.route->GetPath(0, path);
        if (path->GetElementCount() < 2 * kLargestItemCount)
            r.error = "the staircase route is too short";
        host::CreateSpatialReferenceFromEpsg(3857, r.reference.Put());
        return r;
    }();
    return route;
}

inline CMyUnkPtr<CLngTextI>
StaircaseTexts(std::initializer_list<std::pair<std::uint32_t, std::u16string>> entries)
{
    CMyUnkPtr<CLngTextIm> texts = MakeMyUnk<CLngTextIm>();
    for (const auto& [tag, text] : entries)
        texts->Add(tag, MakeMyUnk<CLngStringIm>(text.c_str()));
    return texts;
}

// n items: item i over elements 2i (its maneuver segment) and 2i + 1 (its segment), timed, with
// an instruction and a street name; a departure first and an arrival last.
inline CMyUnkPtr<CDirectionsImpl> StaircaseDirections(int n)
{
    CMyUnkPtr<CDirectionsImpl> directions = MakeMyUnk<CDirectionsImpl>();
    for (int i = 0; i < n; ++i)
    {
        const auto e = static_cast<std::uint32_t>(2 * i);
        SDirItemValues values;
        values.kind = i == 0 ? kRouteItemDeparture : (i == n - 1 ? kRouteItemArrival : 0);
        values.times.startTime = CMyDateTime(45000.5 + i / 1440.0);
        values.times.startUTCOffset = CMyDateTime(-7.0 / 24.0);
        SDirManeuverValues maneuver;
        maneuver.maneuverType = i % 2 == 0 ? 6 : 7; // left, right
        maneuver.azimuth = i % 2 == 0 ? 0.0 : 90.0;
        const std::u16string street = u"Street " + rovadel::crt::Utf8ToUtf16(std::to_string(i));
        SDirNetworkValues place;
        place.fromElement = e;
        place.toElement = e + 1;
        place.toPercent = 100.0;
        place.middleElement = e + 1;
        place.segmentMeters = 50.0;
        place.maneuverSegmentMeters = 50.0;
        place.segmentMinutes = 0.06;
        place.maneuverSegmentMinutes = 0.06;
        directions->AddItem(MakeMyUnk<CDirItemImpl>(
            values,
            MakeMyUnk<CDirManeuverInfoImpl>(
                maneuver,
                StaircaseTexts({{kStringTagGeneral,
                                 (i % 2 == 0 ? u"Turn left onto " : u"Turn right onto ") + street},
                                {kStringTagStreetName, street}}),
                nullptr),
            nullptr, MakeMyUnk<CDirNetworkInfoImpl>(place)));
    }
    return directions;
}
} // namespace rovadel::bench
