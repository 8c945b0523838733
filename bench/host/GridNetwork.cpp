/*
 * Describes a synthetic street grid as plain data, writes it to a GeoPackage and opens it as a
 * network dataset for benchmarks. The description is built first, with one feature per whole row
 * or column and one point per crossing, then handed to the network writer, and the dataset is
 * opened from the same workspace. One grid of fixed size is built on first request and shared by
 * later callers, together with the message of a failed build. Stop points are computed from the
 * same grid geometry, so they fit only that shared size.
 */
#include "GridNetwork.h"

#include "host/GeodatabaseIds.h"
#include "host/NetworkIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Geometry.h"
#include "host/network/NetworkStore.h"

#include <cstdint>

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

ClassField Field(const char16_t* name, std::int32_t type)
{
    // Only string fields get a length, 255; the other types pass 0.
    return {name, type, type == kFieldString ? 255 : 0};
}

std::u16string Number(int n)
{
    const std::string digits = std::to_string(n);
    // Decimal digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

ClassRow Street(std::u16string name,
                const std::vector<std::pair<double, double>>& points,
                bool arterial,
                const char16_t* oneway)
{
    ClassRow row;
    row.parts.push_back(points);
    // These names must match the fields of the Streets class declared in GridNetworkDescription.
    row.values = {{u"Name", std::move(name)},
                  {u"RoadClass", arterial ? kRoadClassMajorRoad : kRoadClassLocal},
                  {u"Oneway", std::u16string(oneway)},
                  {u"KPH", arterial ? 70.0 : 50.0}};
    return row;
}
} // namespace

NetworkDescription GridNetworkDescription(int n)
{
    NetworkDescription d;
    d.name = u"Grid";
    d.spatialReference = "EPSG:3857";

    SourceDescription streets;
    streets.id = 1;
    streets.name = u"Streets";
    streets.elementType = kElementEdge;
    SourceDescription junctions;
    junctions.id = 2;
    junctions.name = u"Junctions";
    junctions.elementType = kElementJunction;
    d.sources = {streets, junctions};

    ClassDescription streetClass{u"Streets",
                                 kGeometryPolyline,
                                 {Field(u"Name", kFieldString), Field(u"RoadClass", kFieldInteger),
                                  Field(u"Oneway", kFieldString), Field(u"KPH", kFieldDouble)},
                                 {}};
    for (int row = 0; row < n; ++row)
    {
        // Rows and columns both take their vertices from GridPoint, so crossing streets share
        // exactly equal coordinates. With n of 1 a street has a single point.
        std::vector<std::pair<double, double>> points;
        for (int column = 0; column < n; ++column)
            points.push_back(GridPoint(column, row));
        const bool arterial = row % 10 == 0;
        // Points run west to east, so FT is eastward and TF westward: row 5 gets FT, row 15 TF,
        // row 25 FT again. Columns stay two-way.
        const char16_t* oneway = row % 10 == 5 ? (row % 20 == 5 ? u"FT" : u"TF") : u"";
        streetClass.rows.push_back(Street(u"Street " + Number(row), points, arterial, oneway));
    }
    for (int column = 0; column < n; ++column)
    {
        std::vector<std::pair<double, double>> points;
        for (int row = 0; row < n; ++row)
            points.push_back(GridPoint(column, row));
        streetClass.rows.push_back(
            Street(u"Avenue " + Number(column), points, column % 10 == 0, u""));
    }
    d.classes.push_back(std::move(streetClass));

    ClassDescription junctionClass{u"Junctions", kGeometryPoint, {}, {}};
    // Row by row: junction (column, row) is at index row * n + column. The class has no fields, so
    // each row's values are empty.
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            junctionClass.rows.push_back({{{GridPoint(column, row)}}, {}});
    d.classes.push_back(std::move(junctionClass));

    AttributeDescription length{
        1, u"Length", kUsageCost, kDataDouble, kUnitsMeters, {}, {{0, 0, u"length", u"", 0.0}}};
    AttributeDescription minutes{
        2, u"Minutes", kUsageCost, kDataDouble, kUnitsMinutes, {}, {{0, 0, u"time", u"KPH", 50.0}}};
    AttributeDescription oneway{3,
                                u"Oneway",
                                kUsageRestriction,
                                kDataBoolean,
                                kUnitsUnknown,
                                {{u"Restriction Usage", kParameterRestrictionUsage, -1.0}},
                                {{0, 0, u"oneway", u"Oneway", 0.0}}};
    d.attributes = {length, minutes, oneway};
    return d;
}

ComPtr<INetworkDataset> BuildGridNetwork(int n, const std::string& path, std::string* error)
{
    ComPtr<IWorkspace> workspace;
    // On failure error must be non-null; on success it is left untouched.
    if (FAILED(CreateGeoPackageWorkspace(path, workspace.Put())))
    {
        *error = "cannot create " + path;
        return {};
    }
    if (FAILED(WriteNetworkDataset(workspace.Get(), GridNetworkDescription(n))))
    {
        *error = "cannot write the grid network: " + LastNetworkError();
        return {};
    }
    ComPtr<INetworkDataset> dataset;
    if (FAILED(OpenNetworkDataset(workspace.Get(), dataset.Put())))
    {
        *error = "cannot open the grid network: " + LastNetworkError();
        return {};
    }
    return dataset;
}

INetworkDataset* SharedGrid(std::string* error)
{
    // Declared before the grid because the grid's initializer writes into it. Both are initialized
    // once, so a failed build is not retried and each later call reports the same message.
    static std::string buildError;
    static ComPtr<INetworkDataset> grid =
        BuildGridNetwork(kGridSize, "/vsimem/rovadel-bench/grid.gpkg", &buildError);
    *error = buildError;
    // The static keeps ownership; the caller gets a borrowed pointer.
    return grid.Get();
}

std::vector<std::pair<double, double>> GridStopPoints(int stops)
{
    // With a grid size of 100 the stops are (150, 102), then (9750, 202) for three stops only,
    // then (9750, 9802). Any count other than 3 gives two stops.
    std::vector<std::pair<double, double>> points{MidBlock(1, 1)};
    if (stops == 3)
        points.push_back(MidBlock(kGridSize - 3, 2));
    points.push_back(MidBlock(kGridSize - 3, kGridSize - 2));
    return points;
}
} // namespace rovadel::bench
