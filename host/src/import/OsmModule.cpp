// The entry of the host's OpenStreetMap part: the table of functions it hands the host when it is
// loaded (import/OsmPart.h).

#include "import/OsmPart.h"

namespace rovadel::host::osm
{
namespace
{
constexpr OsmPart kPart = {
    sizeof(OsmPart),
    &ReadOsmExtract,
};

// Registers the table as the library is loaded.
struct Registration
{
    Registration() { RegisterOsmPart(&kPart); }
} const g_registration;
} // namespace
} // namespace rovadel::host::osm
