// The entry points librovadel.so exports with C linkage, and its load and unload hooks.

#include "Registration.h"

#include "agents/AgentClasses.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "com/ObjectMap.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "engine/EngineClasses.h"

#define ROVADEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// Plugs in the creators of the classes built in the libraries above com/ (one line per class:
// rovadel::com::PlugClass<RVThing>(rovadel::com::CLSID_RVThing);).
void PlugClassesOfOtherLibraries()
{
    rovadel::com::PlugClass<RVDirectionsEngineInitializedData>(
        rovadel::com::CLSID_RVDirectionsEngineInitializedData);
    PlugAgentClasses();
    PlugEngineClasses();
}

// What the library does when it is loaded: plug the creators in, load the user's message
// catalogue and register the classes with the process-wide class registry.
__attribute__((constructor)) void OnLoad()
{
    PlugClassesOfOtherLibraries();
    rovadel::com::AttachModule();
}

__attribute__((destructor)) void OnUnload() { rovadel::com::DetachModule(); }
} // namespace

// Version of the library as "major.minor.patch".
ROVADEL_EXPORT const char* RovadelVersion() { return "0.1.0"; }

// The class factory of a class of the object map, asked for riid.
ROVADEL_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return rovadel::com::GetModuleClassObject(rclsid, riid, ppv);
}

// S_FALSE while objects of the library live or it is locked, else S_OK.
ROVADEL_EXPORT HRESULT DllCanUnloadNow() { return rovadel::com::CanUnloadModule(); }

// Registration is written by tovuDllRegisterServer; these two answer S_OK and do nothing.
ROVADEL_EXPORT HRESULT DllRegisterServer() { return S_OK; }

ROVADEL_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

// Writes the registration of every class of the object map into the registry store
// (Registration.h): S_OK, SELFREG_E_CLASS or E_FAIL.
ROVADEL_EXPORT HRESULT tovuDllRegisterServer() { return rovadel::com::RegisterObjectMap(); }

// Removes that registration: S_OK (also for classes not registered), SELFREG_E_CLASS or E_FAIL.
ROVADEL_EXPORT HRESULT tovuDllUnregisterServer() { return rovadel::com::UnregisterObjectMap(); }
