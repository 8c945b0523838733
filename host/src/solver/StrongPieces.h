#pragma once

// The strongly connected pieces of a directed graph: the largest sets of nodes each of which can
// reach every other. The solver's locating rule and the import's piece columns use them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    // mark: 0 for a node not met yet; its order of meeting from 1 while it is on the stack; once
    // in a piece, done plus the piece, more than any order, so that taking the least of a low link
    // and a mark lowers the link only by a node still on the stack. A node's low link is kept
    // only while it is open, in its frame.
    const auto n = static_cast<std::int32_t>(nodeCount);
    const std::int32_t done = n + 1;
    std::vector<std::int32_t> mark(nodeCount, 0);
    struct Frame
    {
        std::int32_t node;
        std::int32_t next; // the arc to look at next
        std::int32_t low;
    };
    // A chain of nodes as deep as the graph fits both without growing.
    const auto stack = std::make_unique_for_overwrite<std::int32_t[]>(nodeCount);
    const auto calls = std::make_unique_for_overwrite<Frame[]>(nodeCount);
    std::size_t top = 0;
    std::size_t depth = 0;
    std::int32_t counter = 0;
    std::int32_t pieces = 0;
    auto open = [&](std::int32_t v)
    {
        mark[static_cast<std::size_t>(v)] = ++counter;
        stack[top++] = v;
        calls[depth++] = Frame{v, starts[static_cast<std::size_t>(v)], counter};
    };
    for (std::int32_t root = 0; root < n; ++root)
    {
        if (mark[static_cast<std::size_t>(root)] != 0)
            continue;
        open(root);
        while (depth > 0)
        {
            // The node's arcs up to the first that leads to a node not met yet, which is opened.
            Frame& frame = calls[depth - 1];
            const std::int32_t v = frame.node;
            const std::int32_t end = starts[static_cast<std::size_t>(v) + 1];
            std::int32_t next = frame.next;
            std::int32_t low = frame.low;
            std::int32_t unmet = -1;
            while (next < end)
            {
                const std::int32_t h = headOf(static_cast<std::size_t>(next++));
                if (static_cast<std::uint32_t>(h) >= static_cast<std::uint32_t>(n))
                    continue;
                const std::int32_t m = mark[static_cast<std::size_t>(h)];
                if (m == 0)
                {
                    unmet = h;
                    break;
                }
                low = std::min(low, m);
            }
            if (unmet >= 0)
            {
                frame.next = next;
                frame.low = low;
                open(unmet);
                continue;
            }
            --depth;
            if (depth > 0)
                calls[depth - 1].low = std::min(calls[depth - 1].low, low);
            if (low != mark[static_cast<std::size_t>(v)])
                continue;
            std::int32_t member = -1;
            do
            {
                member = stack[--top];
                mark[static_cast<std::size_t>(member)] = done + pieces;
            } while (member != v);
            ++pieces;
        }
    }
    for (std::int32_t& m : mark)
        m -= done;
    return mark;
}

// The same with the arcs' heads in a list: the arcs leaving node v end at heads[starts[v]] up to
// heads[starts[v + 1]].
std::vector<std::int32_t> StrongPieces(std::size_t nodeCount,
                                       const std::vector<std::int32_t>& starts,
                                       const std::vector<std::int32_t>& heads);
} // namespace rovadel::host::solver
