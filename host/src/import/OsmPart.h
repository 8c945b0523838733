#pragma once

// The importer's reading of OpenStreetMap extracts (libosmium with the compression and XML libraries
// beneath it) is a library of its own, librovadel_host_osm, which the host loads (dlopen, from the
// folder the host library lies in) on the first import: a process that never imports (`rovadel
// route`, `rovadel help`) never maps libosmium's code, libbz2, zlib or expat.
//
// This is the whole interface between the two, in one table of functions the part hands over when
// it is loaded.
//
//   const OsmPart& reader = Osm();          // loads it; throws ImportError
//   const OsmExtract extract = reader.readExtract(path, progress);

#include "import/OsmReader.h"

#include <cstddef>
#include <functional>
#include <string>

namespace rovadel::host::osm
{
struct OsmPart
{
    // sizeof(OsmPart) in the part's build: a part of another build is refused.
    std::size_t size;
    // ReadOsmExtract (import/OsmReader.h).
    OsmExtract (*readExtract)(const std::string& path,
                              const std::function<void(const ImportProgress&)>& progress);
};

// The part, loaded on the first call; throws ImportError (again at each try) when it cannot be.
const OsmPart& Osm();
// Called by the part as it is loaded (also when a program links it directly).
void RegisterOsmPart(const OsmPart* part) noexcept;
} // namespace rovadel::host::osm
