// Registration of the persistence classes, and the creatable property set.

#include "CreatableClasses.h"
#include "host/SerializationIds.h"
#include "host/ValueArrays.h"
#include "host/XmlSerialization.h"
#include "solver/SolverObjects.h"

namespace rovadel::host
{
// Registers the persistence classes and takes them out again. Registration runs four steps in
// order, stops at the first failing HRESULT and hands that code to the caller; unregistration runs
// the matching four in reverse and reports nothing.
HRESULT RegisterGeometryPersistence();
void UnregisterGeometryPersistence();
HRESULT RegisterJsonClasses();
void UnregisterJsonClasses();

namespace
{
constexpr detail::CreatableClass kClasses[] = {
    {&ids::CLSID_PropertySet, u"Host.PropertySet", detail::CreateNew<solver::PropertySet>},
};
} // namespace

HRESULT RegisterSerializationClasses()
{
    HRESULT hr = detail::RegisterMissingClasses(kClasses);
    // SUCCEEDED holds for S_FALSE as well as S_OK, so a step that returns either lets the next one
    // run.
    if (SUCCEEDED(hr))
        hr = RegisterValueArrayClasses();
    if (SUCCEEDED(hr))
        hr = RegisterGeometryPersistence();
    if (SUCCEEDED(hr))
        hr = RegisterJsonClasses();
    return hr;
}

void UnregisterSerializationClasses()
{
    UnregisterJsonClasses();
    UnregisterGeometryPersistence();
    UnregisterValueArrayClasses();
    detail::UnregisterClasses(kClasses);
}
} // namespace rovadel::host
