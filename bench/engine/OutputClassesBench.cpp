/*
 * Makes the two direction outputs in a new GeoPackage in two forms: as host feature classes bound
 * to the caller's schema objects, and as plain OGR layers. Both functions take the same path:
 * create the file, add the point output and then the line output, open the path a second time, and
 * fetch both again by name, so what the caller gets belongs to the second opening. Results go out
 * through reference arguments and the return value is only an error text, so a caller must test it
 * for emptiness before using them. After a failure those arguments may be partly set.
 */
#include "OutputClassesBench.h"

#include "host/geodatabase/GeoPackage.h"
#include "platform/com/AutomationOwners.h"

#include <ogrsf_frmts.h>
#include <utility>

namespace rovadel::bench
{
namespace
{
// A copy of a solve class's shape field: "Shape", of the type given, in reference.
ComPtr<host::IField> ShapeTemplate(std::int32_t type, host::ISpatialReference* reference)
{
    // Type and spatial reference sit on the geometry definition, not on the field, so the
    // definition is filled first and then attached to the field.
    ComPtr<host::IGeometryDefEdit> def;
    host::CreateGeometryDef(def.Put());
    def->put_GeometryType(type);
    def->putref_SpatialReference(reference);
    ComPtr<host::IFieldEdit> field;
    host::CreateFieldObject(field.Put());
    const rovadel::com::BstrOwner name(u"Shape");
    field->put_Name(name);
    field->put_Type(host::kFieldGeometry);
    field->putref_GeometryDef(def.As<host::IGeometryDef>().Get());
    return field.As<host::IField>();
}
} // namespace

std::string CreateOutputClasses(const std::string& path,
                                host::ISpatialReference* reference,
                                RVDirectionPointsClass& points,
                                RVDirectionLinesClass& lines,
                                ComPtr<host::IWorkspace>& workspace)
{
    workspace = nullptr;
    if (FAILED(host::CreateGeoPackageWorkspace(path, workspace.Put())))
        return host::LastGeodatabaseError();
    const auto features = workspace.As<host::IFeatureWorkspace>();
    // The || runs the two creations in order and stops at the first failure, so the error text
    // read below belongs to the call that failed. Each ShapeTemplate result is a temporary that
    // lives until the whole condition is evaluated, which keeps the raw pointer from Get() valid
    // during the call.
    if (FAILED(
            CreateDirectionsFeatureClass(points, features.Get(), nullptr,
                                         ShapeTemplate(host::kGeometryPoint, reference).Get())) ||
        FAILED(
            CreateDirectionsFeatureClass(lines, features.Get(), nullptr,
                                         ShapeTemplate(host::kGeometryPolyline, reference).Get())))
        return host::LastGeodatabaseError();
    // The classes are written as a later run finds them: in a file opened again.
    points.Bind(nullptr);
    lines.Bind(nullptr);
    workspace = nullptr;
    if (FAILED(host::OpenGeoPackageWorkspace(path, workspace.Put())))
        return host::LastGeodatabaseError();
    ComPtr<host::IFeatureClass> opened;
    const rovadel::com::BstrOwner pointsName(u"Direction Points");
    const rovadel::com::BstrOwner linesName(u"Direction Lines");
    // One pointer serves both classes in turn, so the order of the operands matters: the point
    // schema has to be bound before opened is filled again with the line class.
    if (FAILED(
            workspace.As<host::IFeatureWorkspace>()->OpenFeatureClass(pointsName, opened.Put())) ||
        FAILED(points.Open(opened.Get())) ||
        FAILED(
            workspace.As<host::IFeatureWorkspace>()->OpenFeatureClass(linesName, opened.Put())) ||
        FAILED(lines.Open(opened.Get())))
        return "the classes cannot be bound";
    return {};
}

std::string CreatePlainLayers(const std::string& path, int epsg, GdalDataset& ds)
{
    // GDAL's drivers must be registered before this function is called, since the driver is looked
    // up by name and used at once.
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    // No width, height or bands and an unknown pixel type are how GDAL is asked for a dataset that
    // holds only vector layers.
    ds.reset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        return "the plain GeoPackage cannot be created";
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    // Keeps x as easting or longitude and y as northing or latitude, even for an EPSG code whose
    // official axis order is the reverse.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Names the key and geometry columns in place of the driver's defaults. The list has to end
    // with a null pointer, which is how GDAL finds its end.
    const char* options[] = {"FID=ObjectID", "GEOMETRY_NAME=Shape", nullptr};
    OGRLayer* points =
        ds->CreateLayer("Direction Points", &srs, wkbPoint, const_cast<char**>(options));
    OGRLayer* lines =
        ds->CreateLayer("Direction Lines", &srs, wkbMultiLineString, const_cast<char**>(options));
    // Callers set values by these names, so a name changed here must change there too.
    const std::pair<const char*, OGRFieldType> pointFields[] = {
        {"RouteID", OFTInteger},
        {"Sequence", OFTInteger},
        {"DirectionPointType", OFTInteger},
        {"StopID", OFTInteger},
        {"DisplayText", OFTString},
        {"Azimuth", OFTReal},
        {"ArrivalTime", OFTDateTime},
        {"ArrivalUTCOffset", OFTReal},
        {"Name", OFTString},
        {"ExitName", OFTString},
        {"AlternateName", OFTString},
        {"IntersectingName", OFTString},
        {"BranchName", OFTString},
        {"TowardName", OFTString},
        {"Level", OFTInteger},
        {"ShortVoiceInstruction", OFTString},
        {"VoiceInstruction", OFTString}};
    const std::pair<const char*, OGRFieldType> lineFields[] = {{"DirectionPointID", OFTInteger},
                                                               {"RouteID", OFTInteger},
                                                               {"DirectionLineType", OFTInteger},
                                                               {"Meters", OFTReal},
                                                               {"Minutes", OFTReal},
                                                               {"FromLevel", OFTInteger},
                                                               {"ToLevel", OFTInteger}};
    for (const auto& [name, type] : pointFields)
    {
        OGRFieldDefn f(name, type);
        points->CreateField(&f);
    }
    for (const auto& [name, type] : lineFields)
    {
        OGRFieldDefn f(name, type);
        lines->CreateField(&f);
    }
    // The layers are written as the classes are: in a file opened again.
    ds.reset();
    // The old dataset is closed in a step of its own before this line. A single reset with Open as
    // its argument would open the file while the first dataset still held it.
    ds.reset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
    // The earlier layer pointers died with the dataset that owned them, so both are fetched anew.
    // A failed open gives two nulls here, and the one test below covers it as well as a missing
    // layer.
    points = ds ? ds->GetLayerByName("Direction Points") : nullptr;
    lines = ds ? ds->GetLayerByName("Direction Lines") : nullptr;
    if (points == nullptr || lines == nullptr)
        return "the plain layers cannot be opened";
    // Written out as a created class is, with its spatial index, which the rows then keep up.
    if (points->SyncToDisk() != OGRERR_NONE || lines->SyncToDisk() != OGRERR_NONE)
        return "the plain layers cannot be written";
    return {};
}
} // namespace rovadel::bench
