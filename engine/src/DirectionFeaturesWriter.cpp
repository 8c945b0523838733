// The direction features of a route: both output classes bound and in load mode while every path
// of the route is written.

#include "engine/DirectionFeatures.h"
#include "engine/IRVDirectionsEngineParams.h"
#include "platform/com/Boundary.h"
#include "route/CRouteI.h"

using rovadel::host::IClassLoad;
using rovadel::host::IFeatureClass;

namespace
{
// The lookup's values for one route id; a value the lookup does not answer with S_OK is absent.
HRESULT
ReadLookupEntry(IRVDirectionsLookup& lookup, std::uint32_t routeId, DirectionLookupEntry& entry)
{
    // The caller hands in the same entry for path after path, so it is cleared first; otherwise
    // hasFirst or hasSecond of the previous path would survive the early returns below.
    entry = {};
    VARIANT_BOOL empty = VARIANT_TRUE;
    const HRESULT hr = lookup.get_IsEmpty(&empty);
    if (FAILED(hr))
        return hr;
    entry.used = empty == VARIANT_FALSE;
    if (!entry.used)
        return S_OK;
    // The id is unsigned on the route side and signed in the lookup's calls, hence the cast.
    const auto key = static_cast<std::int32_t>(routeId);
    // The test is for S_OK and not for SUCCEEDED, so both S_FALSE and a failure leave the flag
    // false, and neither ends the walk. Only a failing get_IsEmpty is passed on.
    entry.hasFirst = lookup.GetFirst(key, &entry.first) == S_OK;
    entry.hasSecond = lookup.GetSecond(key, &entry.second) == S_OK;
    return S_OK;
}

// The input classes and their id fields into sources.
HRESULT ReadStopSources(IRVDirectionsInputs& inputs, DirectionStopSources& sources)
{
    HRESULT hr = S_OK;
    // The chain stops at the first getter that fails and hr keeps its code. Members read before
    // that stay filled, so sources is usable only after S_OK.
    if (FAILED(hr = inputs.get_Stops(sources.stops.Put())) ||
        FAILED(hr = inputs.get_Incidents(sources.incidents.Put())) ||
        FAILED(hr = inputs.get_Facilities(sources.facilities.Put())) ||
        FAILED(hr = inputs.get_StopsIdField(&sources.stopsIdField)) ||
        FAILED(hr = inputs.get_IncidentsIdField(&sources.incidentsIdField)) ||
        FAILED(hr = inputs.get_FacilitiesIdField(&sources.facilitiesIdField)))
        return hr;
    return S_OK;
}

// Every path of route, in order; the first failure ends the walk.
HRESULT WritePaths(DirectionFeaturesOutput& output,
                   IRVDirectionsLookup& lookup,
                   DirectionStopSources& sources,
                   const CRouteI& route,
                   const RVDirectionPointsClass& pointsSchema,
                   const RVDirectionLinesClass& linesSchema)
{
    HRESULT hr = S_OK;
    for (std::uint32_t i = 0; i < route.GetPathCount(); ++i)
    {
        CMyUnkPtr<CPathI> path;
        // A path that is reported as present but comes back null is refused as well, since it is
        // dereferenced just below.
        if (!route.GetPath(i, path) || !path)
            return E_INVALIDARG;
        // The lookup must be read first: WriteRouteDirectionFeatures gets this path's values only
        // through sources.lookup, which is overwritten on each turn.
        if (FAILED(hr = ReadLookupEntry(lookup, path->GetID(), sources.lookup)) ||
            FAILED(hr = WriteRouteDirectionFeatures(output, sources, *path, pointsSchema,
                                                    linesSchema)))
            return hr;
    }
    return S_OK;
}
} // namespace

// Works in three stages: read the flags and open both schemas, switch both classes to load mode
// and write the paths, then switch load mode off and choose which result to return. The pointers
// are checked before anything is touched, so a null one gives E_UNEXPECTED with both classes
// unchanged.
HRESULT WriteDirectionFeatures(DirectionFeaturesOutput& output,
                               IRVDirectionsInputs* inputs,
                               IRVDirectionsLookup* lookup,
                               std::uint32_t facilitiesClassId,
                               std::uint32_t incidentsClassId,
                               IFeatureClass* points,
                               IFeatureClass* lines,
                               const CRouteI* route)
{
    if (inputs == nullptr || lookup == nullptr || points == nullptr || lines == nullptr ||
        route == nullptr)
        return E_UNEXPECTED;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            VARIANT_BOOL closestFacility = VARIANT_FALSE;
            VARIANT_BOOL idFields = VARIANT_FALSE;
            VARIANT_BOOL empty = VARIANT_TRUE;
            HRESULT hr = S_OK;
            if (FAILED(hr = inputs->get_HasIncidentsAndFacilities(&closestFacility)) ||
                FAILED(hr = inputs->get_HasIdFields(&idFields)) ||
                FAILED(hr = lookup->get_IsEmpty(&empty)))
                return hr;
            // The last flag uses the same emptiness test as entry.used in ReadLookupEntry, so the
            // points schema and the values written per path agree on whether the lookup takes
            // part.
            RVDirectionPointsClass pointsSchema(nullptr, closestFacility == VARIANT_TRUE,
                                                idFields == VARIANT_TRUE, empty == VARIANT_FALSE);
            RVDirectionLinesClass linesSchema(nullptr);
            DirectionStopSources sources;
            sources.facilitiesClassId = facilitiesClassId;
            sources.incidentsClassId = incidentsClassId;
            // Everything that can fail while preparing comes before load mode begins, so this
            // return has nothing to switch off.
            if (FAILED(hr = pointsSchema.Open(points)) || FAILED(hr = linesSchema.Open(lines)) ||
                FAILED(hr = ReadStopSources(*inputs, sources)))
                return hr;
            ComPtr<IClassLoad> linesLoad;
            ComPtr<IClassLoad> pointsLoad;
            BeginClassLoad(linesLoad, lines);
            BeginClassLoad(pointsLoad, points);
            // Whatever ends the walk, the load mode goes off again.
            hr = rovadel::com::RunAtBoundary(
                [&] {
                    return WritePaths(output, *lookup, sources, *route, pointsSchema, linesSchema);
                });
            // Both classes are ended before either result is looked at, so a failure on the points
            // cannot leave the lines in load mode. The walk's own failure is reported first, then
            // that of the points, then that of the lines.
            const HRESULT endPoints = EndClassLoad(pointsLoad);
            const HRESULT endLines = EndClassLoad(linesLoad);
            if (FAILED(hr))
                return hr;
            // Switching off stores what was loaded: rows it could not store are a failure.
            return FAILED(endPoints) ? endPoints : endLines;
        });
}
