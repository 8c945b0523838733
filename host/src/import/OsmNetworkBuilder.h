#pragma once

// Turns a read extract into the description of its network: edges split at shared nodes, their
// field values, the signposts of ramps, the turns of restrictions, the attributes and the
// directions settings.

#include "host/import/OsmImport.h"
#include "import/OsmReader.h"

namespace rovadel::host::osm
{
NetworkDescription BuildNetworkDescription(const OsmExtract& extract,
                                           const ImportOptions& options,
                                           ImportSummary& summary);
} // namespace rovadel::host::osm
