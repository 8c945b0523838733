#include "solver/StrongPieces.h"

#include <algorithm>

namespace rovadel::host::solver
{
std::vector<std::int32_t> StrongPieces(std::size_t nodeCount,
                                       const std::vector<std::int32_t>& starts,
                                       const std::vector<std::int32_t>& heads)
{
    std::vector<std::int32_t> index(nodeCount, -1);
    std::vector<std::int32_t> low(nodeCount, 0);
    std::vector<std::int32_t> piece(nodeCount, -1);
    std::vector<std::uint8_t> onStack(nodeCount, 0);
    std::vector<std::int32_t> stack;
    struct Frame
    {
        std::int32_t node;
        std::int32_t next; // into heads
    };
    std::vector<Frame> calls;
    std::int32_t counter = 0;
    std::int32_t pieces = 0;
    auto open = [&](std::int32_t v)
    {
        const auto u = static_cast<std::size_t>(v);
        index[u] = low[u] = counter++;
        stack.push_back(v);
        onStack[u] = 1;
        calls.push_back(Frame{v, starts[u]});
    };
    for (std::size_t root = 0; root < nodeCount; ++root)
    {
        if (index[root] >= 0)
            continue;
        open(static_cast<std::int32_t>(root));
        while (!calls.empty())
        {
            // The node's edges up to the first that leads to a node not met yet, which is opened.
            Frame& frame = calls.back();
            const auto v = static_cast<std::size_t>(frame.node);
            const std::int32_t end = starts[v + 1];
            std::int32_t next = frame.next;
            std::int32_t unmet = -1;
            while (next < end)
            {
                const std::int32_t h = heads[static_cast<std::size_t>(next++)];
                if (h < 0 || static_cast<std::size_t>(h) >= nodeCount)
                    continue;
                const auto uh = static_cast<std::size_t>(h);
                if (index[uh] < 0)
                {
                    unmet = h;
                    break;
                }
                if (onStack[uh] != 0)
                    low[v] = std::min(low[v], index[uh]);
            }
            frame.next = next;
            if (unmet >= 0)
            {
                open(unmet);
                continue;
            }
            calls.pop_back();
            if (!calls.empty())
            {
                const auto up = static_cast<std::size_t>(calls.back().node);
                low[up] = std::min(low[up], low[v]);
            }
            if (low[v] != index[v])
                continue;
            for (;;)
            {
                const auto member = static_cast<std::size_t>(stack.back());
                stack.pop_back();
                onStack[member] = 0;
                piece[member] = pieces;
                if (member == v)
                    break;
            }
            ++pieces;
        }
    }
    return piece;
}
} // namespace rovadel::host::solver
