#pragma once

// The strongly connected pieces of a directed graph: the largest sets of nodes each of which can
// reach every other. The solver's locating rule and the import's piece columns use them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rovadel::host::solver
{
// Nodes 0 .. nodeCount - 1; the arcs leaving node v end at headOf(k) for k from starts[v] up to
// starts[v + 1] (starts has nodeCount + 1 entries; a head outside the nodes is skipped).
// Answers each node's piece, numbered from 0 in the order the pieces are completed (Tarjan's
// algorithm without recursion, so that a long chain of nodes needs no deep stack).
template <class HeadOf>
std::vector<std::int32_t>
StrongPieces(std::size_t nodeCount, const std::vector<std::int32_t>& starts, const HeadOf& headOf)
{
    // index: 0 for a node not met yet, else its order of meeting from 1. A node met and still
    // without a piece is on the stack. A node's low link is kept only while it is open, in its
    // frame.
    std::vector<std::int32_t> index(nodeCount, 0);
    std::vector<std::int32_t> piece(nodeCount, -1);
    std::vector<std::int32_t> stack;
    struct Frame
    {
        std::int32_t node;
        std::int32_t next; // the arc to look at next
        std::int32_t low;
    };
    std::vector<Frame> calls;
    // A chain of nodes as deep as the graph: no growing on the way.
    stack.reserve(nodeCount);
    calls.reserve(nodeCount);
    std::int32_t counter = 0;
    std::int32_t pieces = 0;
    auto open = [&](std::int32_t v)
    {
        const auto u = static_cast<std::size_t>(v);
        index[u] = ++counter;
        stack.push_back(v);
        calls.push_back(Frame{v, starts[u], counter});
    };
    for (std::size_t root = 0; root < nodeCount; ++root)
    {
        if (index[root] != 0)
            continue;
        open(static_cast<std::int32_t>(root));
        while (!calls.empty())
        {
            // The node's arcs up to the first that leads to a node not met yet, which is opened.
            Frame& frame = calls.back();
            const auto v = static_cast<std::size_t>(frame.node);
            const std::int32_t end = starts[v + 1];
            std::int32_t next = frame.next;
            std::int32_t low = frame.low;
            std::int32_t unmet = -1;
            while (next < end)
            {
                const std::int32_t h = headOf(static_cast<std::size_t>(next++));
                if (h < 0 || static_cast<std::size_t>(h) >= nodeCount)
                    continue;
                const auto uh = static_cast<std::size_t>(h);
                if (index[uh] == 0)
                {
                    unmet = h;
                    break;
                }
                if (piece[uh] < 0)
                    low = std::min(low, index[uh]);
            }
            frame.next = next;
            frame.low = low;
            if (unmet >= 0)
            {
                open(unmet);
                continue;
            }
            calls.pop_back();
            if (!calls.empty())
                calls.back().low = std::min(calls.back().low, low);
            if (low != index[v])
                continue;
            for (;;)
            {
                const auto member = static_cast<std::size_t>(stack.back());
                stack.pop_back();
                piece[member] = pieces;
                if (member == v)
                    break;
            }
            ++pieces;
        }
    }
    return piece;
}

// The same with the arcs' heads in a list: the arcs leaving node v end at heads[starts[v]] up to
// heads[starts[v + 1]].
std::vector<std::int32_t> StrongPieces(std::size_t nodeCount,
                                       const std::vector<std::int32_t>& starts,
                                       const std::vector<std::int32_t>& heads);
} // namespace rovadel::host::solver
