/*
 * Runs the header's template over a list of heads; the lambda is no vector, so the call picks the
 * template.
 */
#include "solver/StrongPieces.h"

namespace rovadel::host::solver
{
std::vector<std::int32_t> StrongPieces(std::size_t nodeCount,
                                       const std::vector<std::int32_t>& starts,
                                       const std::vector<std::int32_t>& heads)
{
    return StrongPieces(nodeCount, starts, [&heads](std::size_t k) { return heads[k]; });
}
} // namespace rovadel::host::solver
