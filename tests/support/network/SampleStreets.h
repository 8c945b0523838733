#pragma once

// The street features of an OpenStreetMap sample imported into a network: every edge's shape, in
// object-id order, and the largest absolute coordinate of the network's extent. Header-only, so
// that the benchmarks can read a sample as the tests do.
//
//   SampleStreets streets = ReadSampleStreets(ROVADEL_WEST_OAKLAND, "/vsimem/x/west-oakland.gpkg");

#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/SpatialReference.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace rovadel::test
{
struct SampleStreets
{
    ComPtr<host::INetworkDataset> dataset;
    std::vector<ComPtr<host::IGeometry>> shapes;
    double maxAbsCoordinate = 0.0;
};

// Imports osmFile into the network GeoPackage networkPath (a /vsimem/ path for tests) and reads
// its streets. Throws std::runtime_error when a step fails.
inline SampleStreets ReadSampleStreets(const std::string& osmFile, const std::string& networkPath)
{
    auto fail = [](const std::string& what)
    { throw std::runtime_error("sample streets: " + what); };
    host::osm::ImportOsmNetwork(osmFile, networkPath, {});
    SampleStreets sample;
    if (host::OpenNetworkDatasetFile(networkPath, sample.dataset.Put()) != S_OK)
        fail("the network cannot be opened: " + host::LastNetworkError());

    ComPtr<host::IEnvelope> extent;
    auto geo = sample.dataset.As<host::IGeoDataset>();
    if (!geo || geo->get_Extent(extent.Put()) != S_OK || !extent)
        fail("the network has no extent");
    double bounds[4] = {};
    extent->get_XMin(&bounds[0]);
    extent->get_YMin(&bounds[1]);
    extent->get_XMax(&bounds[2]);
    extent->get_YMax(&bounds[3]);
    for (const double b : bounds)
        sample.maxAbsCoordinate = std::max(sample.maxAbsCoordinate, std::fabs(b));

    auto container = sample.dataset.As<host::IFeatureClassContainer>();
    ComPtr<host::IFeatureClass> streets;
    ComPtr<host::IFeatureCursor> cursor;
    if (!container ||
        container->get_ClassByName(com::BstrOwner(host::osm::kStreetsClass), streets.Put()) !=
            S_OK ||
        !streets || streets->Search(nullptr, VARIANT_FALSE, cursor.Put()) != S_OK || !cursor)
        fail("the streets cannot be read");
    for (;;)
    {
        ComPtr<host::IFeature> feature;
        if (cursor->NextFeature(feature.Put()) != S_OK || !feature)
            break;
        ComPtr<host::IGeometry> shape;
        if (feature->get_ShapeCopy(shape.Put()) != S_OK || !shape)
            fail("a street has no shape");
        sample.shapes.push_back(shape);
    }
    return sample;
}
} // namespace rovadel::test
