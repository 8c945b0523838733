// The packed topology's blobs (the edges, the turn edges and the edges' points of the row of
// network_topology_packed) unpacked and assembled into a topology, as an open of a file that
// holds them does. The input: two little-endian 16-bit lengths, of the edges' bytes and of the
// turn edges' bytes, then those bytes, then the points' bytes (the rest). The features the rows
// name are all there (an edge source of each source id the edges name, with each object id they
// name; a turn source likewise), so that the assembly gets past looking for them. A blob the
// unpacking refuses, or rows the assembly finds not to fit, are expected outcomes; a topology
// assembled must hold together.

#include "network/NetworkModel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace
{
using namespace rovadel::host::network;

std::size_t Length(const std::uint8_t* data)
{
    return static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8;
}

void Require(bool holds)
{
    if (!holds)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::size_t edgeBytes = std::min(Length(data), size - 4);
    const std::size_t turnEdgeBytes = std::min(Length(data + 2), size - 4 - edgeBytes);
    const std::uint8_t* edges = data + 4;
    const std::uint8_t* turnEdges = edges + edgeBytes;
    const std::uint8_t* points = turnEdges + turnEdgeBytes;
    const std::size_t pointBytes = size - 4 - edgeBytes - turnEdgeBytes;
    std::vector<StoredTurnEdge> turns;
    Topology topology;
    if (!UnpackTurnEdges(turnEdges, turnEdgeBytes, &turns) ||
        !UnpackPoints(points, pointBytes, &topology.points))
        return 0;
    const std::size_t pointCount = topology.points.size();
    if (!UnpackEdgesOnPoints(edges, edgeBytes, topology))
    {
        Require(topology.edges.empty() && topology.points.size() == pointCount);
        return 0;
    }

    std::map<std::int32_t, std::set<std::int32_t>> edgeFeatures;
    for (const ModelEdge& e : topology.edges)
        edgeFeatures[e.sourceId].insert(e.oid);
    std::map<std::int32_t, std::set<std::int32_t>> turnFeatures;
    for (const StoredTurnEdge& t : turns)
        if (edgeFeatures.count(t.sourceId) == 0)
            turnFeatures[t.sourceId].insert(t.oid);
    TopologyInput input;
    for (const auto& [sourceId, oids] : edgeFeatures)
    {
        EdgeSourceInput& source = input.edgeSources.emplace_back();
        source.sourceId = sourceId;
        source.classId = sourceId;
        for (const std::int32_t oid : oids)
            source.features.push_back({oid, {}});
    }
    for (const auto& [sourceId, oids] : turnFeatures)
    {
        TurnSourceInput& source = input.turnSources.emplace_back();
        source.sourceId = sourceId;
        for (const std::int32_t oid : oids)
            source.features.push_back({oid, {}, 0});
    }

    // The edges' rows as unpacked: as UnpackEdges reads them.
    std::vector<StoredEdge> rows;
    Require(UnpackEdges(edges, edgeBytes, &rows));
    const auto sameRows = [&rows](const std::vector<StoredEdge>& other)
    {
        return std::equal(rows.begin(), rows.end(), other.begin(), other.end(),
                          [](const StoredEdge& a, const StoredEdge& b)
                          {
                              return a.sourceId == b.sourceId && a.oid == b.oid &&
                                     a.part == b.part && a.firstVertex == b.firstVertex &&
                                     a.lastVertex == b.lastVertex &&
                                     std::bit_cast<std::uint64_t>(a.fromPosition) ==
                                         std::bit_cast<std::uint64_t>(b.fromPosition) &&
                                     std::bit_cast<std::uint64_t>(a.toPosition) ==
                                         std::bit_cast<std::uint64_t>(b.toPosition) &&
                                     a.fromJunction == b.fromJunction &&
                                     a.toJunction == b.toJunction;
                          });
    };
    Require(sameRows(StoredEdgesOf(topology)));
    if (!FinishTopologyFromPoints(input, turns, topology))
    {
        // The rows and points are left for the reads that follow.
        Require(sameRows(StoredEdgesOf(topology)) && topology.points.size() == pointCount);
        return 0;
    }
    const Topology& assembled = topology;
    const auto junctions = static_cast<std::int32_t>(assembled.junctions.size());
    const XY* first = assembled.points.data();
    for (const ModelEdge& e : assembled.edges)
    {
        Require(e.points.size() >= 2 && e.points.data() >= first &&
                e.points.data() + e.points.size() <= first + pointCount);
        Require(e.fromJunction >= 1 && e.fromJunction <= junctions && e.toJunction >= 1 &&
                e.toJunction <= junctions);
        for (const std::int32_t t : e.turnsAlong)
            Require(t >= 1 && static_cast<std::size_t>(t) <= assembled.turns.size());
    }
    for (const ModelJunction& j : assembled.junctions)
        for (const Incidence& i : j.edges)
            Require(i.edge >= 1 && static_cast<std::size_t>(i.edge) <= assembled.edges.size());
    // A copy views its own points.
    const Topology copy = assembled;
    for (std::size_t k = 0; k < copy.edges.size(); ++k)
        Require(copy.edges[k].points.data() ==
                copy.points.data() + (assembled.edges[k].points.data() - first));
    return 0;
}
