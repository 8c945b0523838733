// Registration of the persistence classes, and the creatable property set.

#include "CreatableClasses.h"
#include "host/SerializationIds.h"
#include "host/ValueArrays.h"
#include "host/XmlSerialization.h"
#include "platform/com/Boundary.h"
#include "solver/SolverObjects.h"

namespace rovadel::host
{
HRESULT RegisterGeometryPersistence();
void UnregisterGeometryPersistence();
HRESULT RegisterJsonClasses();
void UnregisterJsonClasses();

namespace
{
HRESULT CreatePropertySet(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    return com::RunAtBoundary(
        [&] { return MakeObject<solver::PropertySet>()->QueryInterface(riid, ppv); });
}

constexpr detail::CreatableClass kClasses[] = {
    {&ids::CLSID_PropertySet, u"Host.PropertySet", CreatePropertySet},
};
} // namespace

HRESULT RegisterSerializationClasses()
{
    HRESULT hr = detail::RegisterMissingClasses(kClasses);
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
