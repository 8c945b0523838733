/*
 * Joins the two ends of loading the reader: the part registers its table in the library object
 * that Osm() then loads from, so both must go through OsmLibrary().
 */
#include "import/OsmPart.h"

#include "platform/win/Module.h"

#include <string>

#ifndef ROVADEL_OSM_PART
#error "ROVADEL_OSM_PART names the host's OpenStreetMap part (its soname)"
#endif

namespace rovadel::host::osm
{
namespace
{
win::OnDemandLibrary& OsmLibrary()
{
    // Bound on first use, so a directly linked part can register even during static
    // initialization.
    static win::OnDemandLibrary& library =
        win::OnDemandLibrary::Of(ROVADEL_OSM_PART, sizeof(OsmPart));
    return library;
}
} // namespace

void RegisterOsmPart(const OsmPart* part) noexcept
{
    OsmLibrary().Register(part, part != nullptr ? part->size : 0);
}

const OsmPart& Osm()
{
    // RegisterOsmPart serves here only as an address inside this library, from which its folder
    // can be found.
    std::string why;
    // It lies beside this library.
    if (const void* part = OsmLibrary().Load(reinterpret_cast<const void*>(&RegisterOsmPart), why))
        return *static_cast<const OsmPart*>(part);
    throw ImportError("the OpenStreetMap reader cannot be loaded: " + why);
}
} // namespace rovadel::host::osm
