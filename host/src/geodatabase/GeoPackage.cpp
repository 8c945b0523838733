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
} // namespace

// Both through GDAL, which is loaded here on first use.
HRESULT OpenGeoPackageWorkspace(const std::string& path, IWorkspace** workspace)
{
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
    return gdb::GuardObject(
        true, IidOf<IQueryFilter>(), filter,
        [] { return ComPtr<IQueryFilter>(MakeObject<gdb::QueryFilter>(false).Get()); });
}

HRESULT CreateSpatialFilter(ISpatialFilter** filter)
{
    return gdb::GuardObject(true, IidOf<ISpatialFilter>(), filter,
                            [] { return MakeObject<gdb::QueryFilter>(true); });
}

HRESULT CreateFieldObject(IFieldEdit** field)
{
    return gdb::GuardObject(true, IidOf<IFieldEdit>(), field,
                            [] {
                                return ComPtr<IFieldEdit>(static_cast<IObjectIdFieldEdit*>(
                                    MakeObject<gdb::Field>().Get()));
                            });
}

HRESULT CreateFieldsObject(IFieldsEdit** fields)
{
    return gdb::GuardObject(true, IidOf<IFieldsEdit>(), fields,
                            [] { return MakeObject<gdb::Fields>(); });
}

HRESULT CreateGeometryDef(IGeometryDefEdit** definition)
{
    return gdb::GuardObject(true, IidOf<IGeometryDefEdit>(), definition,
                            [] { return MakeObject<gdb::GeometryDef>(); });
}

HRESULT CreateCodedValueDomain(ICodedValueDomain** domain)
{
    return gdb::GuardObject(true, IidOf<ICodedValueDomain>(), domain,
                            [] { return MakeObject<gdb::CodedValueDomain>(); });
}

HRESULT CreateIndexObject(IIndexEdit** index)
{
    return gdb::GuardObject(true, IidOf<IIndexEdit>(), index,
                            [] { return MakeObject<gdb::Index>(); });
}

HRESULT CreateMemoryBlobStream(IMemoryBlobStream** stream)
{
    return gdb::GuardObject(true, IidOf<IMemoryBlobStream>(), stream,
                            [] { return MakeObject<gdb::MemoryBlobStream>(); });
}

HRESULT RegisterGeodatabaseClasses() { return detail::RegisterMissingClasses(kCreatableClasses); }

void UnregisterGeodatabaseClasses() { detail::UnregisterClasses(kCreatableClasses); }

} // namespace rovadel::host
