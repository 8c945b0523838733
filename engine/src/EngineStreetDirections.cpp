// The engine's street directions of a generated route, built by the street-directions agent's
// builders with the run's settings and the engine's rules.

#include "agents/StreetDirectionsBuilding.h"
#include "com/IRVStreetDirections.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "engine/EngineDirectionResults.h"
#include "engine/RouteGeometry.h"
#include "route/CPathI.h"

void ReleaseConversionSettings(EngineConversionSettings& settings) noexcept
{
    // BuildStreetDirectionsResult copies both references out of these settings, so the release
    // belongs after the last build that uses them. The output type is left as it was.
    settings.networkReference.Reset();
    settings.outputReference.Reset();
    settings.geometry = nullptr;
}

HRESULT BuildStreetDirectionsResult(EngineConversionSettings& settings,
                                    IRVStreetDirectionsContainer* container,
                                    CPathI& path)
{
    if (container == nullptr)
        return E_POINTER;
    // There are two levels to test: the path may give no pointer at all, or a pointer to an empty
    // holder. Both are answered with E_UNEXPECTED before the double dereference below.
    const CMyUnkPtr<CDirectionsI>* directions = path.GetDirections();
    if (directions == nullptr || !*directions)
        return E_UNEXPECTED;
    SStreetDirectionsBuild build;
    build.outputType = settings.outputType;
    build.networkReference = settings.networkReference;
    build.outputReference = settings.outputReference;
    build.checkSetters = true;
    build.everyItemBecomesPrevious = true;
    ComPtr<IRVStreetDirectionsImpl> route;
    HRESULT hr = BuildRouteDirections(build, path, **directions, route.Put());
    if (FAILED(hr))
        return hr;
    // The container is asked for its implementation interface only once the route is built, so a
    // failed build leaves the container without a new entry.
    ComPtr<IRVStreetDirectionsContainerImpl> target;
    if (FAILED(hr = container->QueryInterface(IidOf<IRVStreetDirectionsContainerImpl>(),
                                              target.PutVoid())))
        return hr;
    return target->Add(route.Get());
}
