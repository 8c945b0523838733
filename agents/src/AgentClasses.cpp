#include "agents/AgentClasses.h"

#include "RVStreetDirectionsAgent.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"

HRESULT PlugAgentClasses() noexcept
{
    return rovadel::com::PlugClass<rovadel::agents::RVStreetDirectionsAgent>(
        rovadel::com::CLSID_RVStreetDirectionsAgent);
}
