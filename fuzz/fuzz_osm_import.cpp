// The OpenStreetMap import of an extract into a network GeoPackage in GDAL's /vsimem/: an XML
// extract, or the extract format ROVADEL_FUZZ_OSM_FILE names by its file name (import_pbf builds
// this harness with "extract.osm.pbf").

#include "FuzzInputFile.h"
#include "host/import/OsmImport.h"

#include <cpl_vsi.h>
#include <new>
#include <string>
#include <unistd.h>

#ifndef ROVADEL_FUZZ_OSM_FILE
#define ROVADEL_FUZZ_OSM_FILE "extract.osm"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = rovadel::fuzz::WriteInputFile(data, size, ROVADEL_FUZZ_OSM_FILE);
    if (path.empty())
        return 0;
    static const std::string network =
        "/vsimem/rovadel-fuzz-osm-" + std::to_string(::getpid()) + ".gpkg";
    try
    {
        rovadel::host::osm::ImportOsmNetwork(path, network, {});
    }
    catch (const rovadel::host::osm::ImportError&)
    {
        // A refused extract is an expected outcome.
    }
    catch (const std::bad_alloc&)
    {
    }
    VSIUnlink(network.c_str());
    return 0;
}
