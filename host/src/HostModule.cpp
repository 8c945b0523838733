// The host library's load and unload hooks. While the library is loaded its creatable classes
// (geometry, filters, fields, domains, indexes, blob streams, the arrays, the persistence classes)
// are in the process's class registry, so that any code in the process creates them by class id
// without registering them first.

#include "host/ObjectArray.h"
#include "host/XmlSerialization.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/GeometryFactory.h"

namespace
{
// Runs before any code of a dependant library or program. Registering only fails when memory runs
// out; the class is then missing (CLASS_E_CLASSNOTAVAILABLE) until a Register... call adds it.
__attribute__((constructor)) void OnLoad()
{
    static_cast<void>(rovadel::host::RegisterGeometryClasses());
    static_cast<void>(rovadel::host::RegisterGeodatabaseClasses());
    static_cast<void>(rovadel::host::RegisterArrayClasses());
    static_cast<void>(rovadel::host::RegisterSerializationClasses());
}

// The registry outlives the library: no factory whose code goes away with it may stay there.
__attribute__((destructor)) void OnUnload()
{
    rovadel::host::UnregisterSerializationClasses();
    rovadel::host::UnregisterArrayClasses();
    rovadel::host::UnregisterGeodatabaseClasses();
    rovadel::host::UnregisterGeometryClasses();
}
} // namespace
