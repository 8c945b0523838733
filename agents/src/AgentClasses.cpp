/*
 * Plugs the two street-directions agent classes under their class ids, one after the other; a
 * failure of the first is answered at once and leaves the second unplugged.
 */
#include "agents/AgentClasses.h"

#include "RVCompactStreetDirectionsAgent.h"
#include "RVStreetDirectionsAgent.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"

HRESULT PlugAgentClasses() noexcept
{
    const HRESULT hr = rovadel::com::PlugClass<rovadel::agents::RVStreetDirectionsAgent>(
        rovadel::com::CLSID_RVStreetDirectionsAgent);
    if (FAILED(hr))
        return hr;
    return rovadel::com::PlugClass<rovadel::agents::RVCompactStreetDirectionsAgent>(
        rovadel::com::CLSID_RVCompactStreetDirectionsAgent);
}
