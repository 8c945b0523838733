/*
 * Makes geodatabase objects for callers: workspaces over a GeoPackage file, opened or created
 * through the GDAL part, and free-standing objects such as filters, fields and domains, which do
 * not call that part here. The free-standing classes are listed in one table, through which they
 * are registered and unregistered by class id. Most of them also have a factory function that
 * hands out one chosen interface of a new object. Both ways construct the same C++ classes, so a
 * change to a constructor's arguments touches the table and the function.
 */
#include "host/geodatabase/GeoPackage.h"

#include "CreatableClasses.h"
#include "FieldObjects.h"
#include "GdbSupport.h"
#include "HelperObjects.h"
#include "SetObject.h"
#include "platform/com/ClassFactory.h"

namespace rovadel::host
{
namespace
{
constexpr bool kSpatial = true; // the argument of gdb::QueryFilter: a spatial filter

// Two class ids lead to gdb::QueryFilter, told apart by the constructor's flag alone. Set has no
// factory function below, so its entry here is what makes it creatable.
constexpr detail::CreatableClass kCreatableClasses[] = {
    {&ids::CLSID_QueryFilter, u"Rovadel.QueryFilter",
     detail::CreateNew<gdb::QueryFilter, !kSpatial>},
    {&ids::CLSID_SpatialFilter, u"Rovadel.SpatialFilter",
     detail::CreateNew<gdb::QueryFilter, kSpatial>},
    {&ids::CLSID_Field, u"Rovadel.Field", detail::CreateNew<gdb::Field>},
    {&ids::CLSID_Fields, u"Rovadel.Fields", detail::CreateNew<gdb::Fields>},
    {&ids::CLSID_GeometryDef, u"Rovadel.GeometryDef", detail::CreateNew<gdb::GeometryDef>},
    {&ids::CLSID_CodedValueDomain, u"Rovadel.CodedValueDomain",
     detail::CreateNew<gdb::CodedValueDomain>},
    {&ids::CLSID_Index, u"Rovadel.Index", detail::CreateNew<gdb::Index>},
    {&ids::CLSID_MemoryBlobStream, u"Rovadel.MemoryBlobStream",
     detail::CreateNew<gdb::MemoryBlobStream>},
    {&ids::CLSID_Set, u"Rovadel.Set", detail::CreateNew<gdb::Set>},
};

// A new object of class T (made of args) handed out as I, in the geodatabase's boundary.
template <class I, class T, auto... args> HRESULT HandOutNew(I** out)
{
    // The temporary that MakeObject returns lives until the end of the full expression, so the
    // object still exists while the ComPtr<I> is built from its raw pointer.
    return gdb::GuardObject(true, IidOf<I>(), out,
                            []
                            { return ComPtr<I>(static_cast<I*>(MakeObject<T>(args...).Get())); });
}
} // namespace

// Both through GDAL, which is loaded here on first use.
HRESULT OpenGeoPackageWorkspace(const std::string& path, IWorkspace** workspace)
{
    // detail::Gdal() runs inside the lambda, not before it, so that whatever it throws on first
    // use is met by the guard.
    return gdb::GuardCalls(IidOf<IWorkspace>(),
                           [&] { return detail::Gdal().openWorkspace(path, workspace); });
}

HRESULT CreateGeoPackageWorkspace(const std::string& path, IWorkspace** workspace)
{
    return gdb::GuardCalls(IidOf<IWorkspace>(),
                           [&] { return detail::Gdal().createWorkspace(path, workspace); });
}

HRESULT CreateQueryFilter(IQueryFilter** filter)
{
    return HandOutNew<IQueryFilter, gdb::QueryFilter, !kSpatial>(filter);
}

HRESULT CreateSpatialFilter(ISpatialFilter** filter)
{
    // Builds QueryFilter(true) where CreateQueryFilter builds QueryFilter(false).
    return HandOutNew<ISpatialFilter, gdb::QueryFilter, kSpatial>(filter);
}

HRESULT CreateFieldObject(IFieldEdit** field) { return HandOutNew<IFieldEdit, gdb::Field>(field); }

HRESULT CreateFieldsObject(IFieldsEdit** fields)
{
    return HandOutNew<IFieldsEdit, gdb::Fields>(fields);
}

HRESULT CreateGeometryDef(IGeometryDefEdit** definition)
{
    return HandOutNew<IGeometryDefEdit, gdb::GeometryDef>(definition);
}

HRESULT CreateCodedValueDomain(ICodedValueDomain** domain)
{
    return HandOutNew<ICodedValueDomain, gdb::CodedValueDomain>(domain);
}

HRESULT CreateIndexObject(IIndexEdit** index) { return HandOutNew<IIndexEdit, gdb::Index>(index); }

HRESULT CreateMemoryBlobStream(IMemoryBlobStream** stream)
{
    return HandOutNew<IMemoryBlobStream, gdb::MemoryBlobStream>(stream);
}

HRESULT RegisterGeodatabaseClasses() { return detail::RegisterMissingClasses(kCreatableClasses); }

void UnregisterGeodatabaseClasses() { detail::UnregisterClasses(kCreatableClasses); }

} // namespace rovadel::host
