#pragma once

// The strongly connected pieces of a directed graph: the largest sets of nodes each of which can
// reach every other. The solver's locating rule and the import's piece columns use them.

#include <cstdint>
#include <vector>

namespace rovadel::host::solver
{
// Nodes 0 .. nodeCount - 1; the arcs leaving node v end at heads[starts[v]] up to
// heads[starts[v + 1]] (starts has nodeCount + 1 entries; a head outside the nodes is skipped).
// Answers each node's piece, numbered from 0 (Tarjan's algorithm without recursion, so that a
// long chain of nodes needs no deep stack).
std::vector<std::int32_t> StrongPieces(std::size_t nodeCount,
                                       const std::vector<std::int32_t>& starts,
                                       const std::vector<std::int32_t>& heads);
} // namespace rovadel::host::solver
