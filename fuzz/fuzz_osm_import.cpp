// The OpenStreetMap import of an XML extract into a network GeoPackage in GDAL's /vsimem/.

#include "FuzzInputFile.h"
#include "host/import/OsmImport.h"

#include <cpl_vsi.h>
#include <new>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = rovadel::fuzz::WriteInputFile(data, size, "extract.osm");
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
