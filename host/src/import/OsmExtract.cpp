/*
 * Looks up nodes by id through binary searches, so both movedNodes and nodes must be sorted by
 * ascending id.
 */
#include "import/OsmReader.h"

#include <algorithm>

namespace rovadel::host::osm
{
bool OsmExtract::IsMoved(std::int64_t id) const
{
    return std::binary_search(movedNodes.begin(), movedNodes.end(), id);
}

const RawNode* OsmExtract::FindNode(std::int64_t id) const
{
    std::size_t last = nodes.size();
    return FindNode(id, last);
}

const RawNode* OsmExtract::FindNode(std::int64_t id, std::size_t& last) const
{
    // Tries the neighbours of the previous hit before searching. With last at 0, last - 1 wraps to
    // a huge index that the bounds check rejects.
    for (const std::size_t i : {last + 1, last - 1})
        if (i < nodes.size() && nodes[i].id == id)
        {
            last = i;
            return &nodes[i].location;
        }
    const auto it = std::lower_bound(nodes.begin(), nodes.end(), id,
                                     [](const NodeLocation& n, std::int64_t v) { return n.id < v; });
    if (it == nodes.end() || it->id != id)
        return nullptr;
    last = static_cast<std::size_t>(it - nodes.begin());
    return &it->location;
}
} // namespace rovadel::host::osm
