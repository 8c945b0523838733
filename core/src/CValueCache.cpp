/*
 * Stores an integer at an index by handing both to the cache's Set.
 */
#include "core/CValueCache.h"

void IntValueCacheSet(CValueCache<std::int32_t>& cache, std::uint32_t i, std::int32_t value)
{
    cache.Set(i, value);
}
