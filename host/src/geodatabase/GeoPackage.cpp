#include "host/geodatabase/GeoPackage.h"

#include "CreatableClasses.h"
#include "GpkgWorkspace.h"
#include "SetObject.h"
#include "platform/com/ClassFactory.h"

#include <mutex>

namespace rovadel::host
{
namespace
{
template <class I, class T> HRESULT Create(I** out, const ComPtr<T>& object)
{
    return out == nullptr ? E_POINTER : gdb::HandOut(object, out);
}

// GDAL's drivers, registered once for the process: each registration scans the plugin folders
// again.
void RegisterDrivers()
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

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

HRESULT OpenGeoPackageWorkspace(const std::string& path, IWorkspace** workspace)
{
    return gdb::Guard(
        IidOf<IWorkspace>(),
        [&]
        {
            if (workspace == nullptr)
                return E_POINTER;
            *workspace = nullptr;
            RegisterDrivers();
            // Only a regular file is opened: reading a FIFO or a device would block or never end.
            VSIStatBufL stat;
            if (VSIStatL(path.c_str(), &stat) == 0 && !VSI_ISREG(stat.st_mode))
                gdb::Fail(E_INVALIDARG, "\"" + path + "\" is not a file");
            const char* drivers[] = {"GPKG", nullptr};
            gdb::DatasetPtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE,
                                                 drivers, nullptr, nullptr));
            if (!ds) // a file we may not write is still read
                ds.reset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                           nullptr, nullptr));
            if (!ds)
                gdb::FailGdal(GDB_E_NOT_FOUND, "no GeoPackage can be opened at \"" + path + "\"");
            return Create(workspace, MakeObject<gdb::GpkgWorkspace>(std::move(ds), path));
        });
}

HRESULT CreateGeoPackageWorkspace(const std::string& path, IWorkspace** workspace)
{
    return gdb::Guard(
        IidOf<IWorkspace>(),
        [&]
        {
            if (workspace == nullptr)
                return E_POINTER;
            *workspace = nullptr;
            RegisterDrivers();
            VSIStatBufL stat;
            if (VSIStatL(path.c_str(), &stat) == 0)
                gdb::Fail(GDB_E_EXISTS, "something is at \"" + path + "\" already");
            GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
            if (driver == nullptr)
                gdb::Fail(GDB_E_FAILED, "GDAL has no GeoPackage driver");
            gdb::DatasetPtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
            if (!ds)
                gdb::FailGdal(GDB_E_FAILED, "no GeoPackage can be created at \"" + path + "\"");
            return Create(workspace, MakeObject<gdb::GpkgWorkspace>(std::move(ds), path));
        });
}

HRESULT CreateQueryFilter(IQueryFilter** filter)
{
    return gdb::Guard(
        IidOf<IQueryFilter>(),
        [&] {
            return Create(filter, ComPtr<IQueryFilter>(MakeObject<gdb::QueryFilter>(false).Get()));
        });
}

HRESULT CreateSpatialFilter(ISpatialFilter** filter)
{
    return gdb::Guard(IidOf<ISpatialFilter>(),
                      [&] { return Create(filter, MakeObject<gdb::QueryFilter>(true)); });
}

HRESULT CreateFieldObject(IFieldEdit** field)
{
    return gdb::Guard(IidOf<IFieldEdit>(),
                      [&]
                      {
                          return Create(field, ComPtr<IFieldEdit>(static_cast<IObjectIdFieldEdit*>(
                                                   MakeObject<gdb::Field>().Get())));
                      });
}

HRESULT CreateFieldsObject(IFieldsEdit** fields)
{
    return gdb::Guard(IidOf<IFieldsEdit>(),
                      [&] { return Create(fields, MakeObject<gdb::Fields>()); });
}

HRESULT CreateGeometryDef(IGeometryDefEdit** definition)
{
    return gdb::Guard(IidOf<IGeometryDefEdit>(),
                      [&] { return Create(definition, MakeObject<gdb::GeometryDef>()); });
}

HRESULT CreateCodedValueDomain(ICodedValueDomain** domain)
{
    return gdb::Guard(IidOf<ICodedValueDomain>(),
                      [&] { return Create(domain, MakeObject<gdb::CodedValueDomain>()); });
}

HRESULT CreateIndexObject(IIndexEdit** index)
{
    return gdb::Guard(IidOf<IIndexEdit>(), [&] { return Create(index, MakeObject<gdb::Index>()); });
}

HRESULT CreateMemoryBlobStream(IMemoryBlobStream** stream)
{
    return gdb::Guard(IidOf<IMemoryBlobStream>(),
                      [&] { return Create(stream, MakeObject<gdb::MemoryBlobStream>()); });
}

HRESULT RegisterGeodatabaseClasses() { return detail::RegisterMissingClasses(kCreatableClasses); }

void UnregisterGeodatabaseClasses() { detail::UnregisterClasses(kCreatableClasses); }

} // namespace rovadel::host
