// CMyHashTable: filling a table from empty (through every rehash) and looking keys up, hits and
// misses, in tables of a few hundred to a million entries; std::unordered_map on the same keys as
// the yardstick.

#include "core/CMyHashTable.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace
{
// Keys spread like element ids that are not dense: a multiplicative scramble of 1..n.
std::vector<std::uint32_t> Keys(std::int64_t n, std::uint32_t salt = 0)
{
    std::vector<std::uint32_t> keys;
    keys.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 1; i <= n; ++i)
        keys.push_back((static_cast<std::uint32_t>(i) ^ salt) * 2654435761u);
    return keys;
}

void BM_CMyHashTableInsert(benchmark::State& state)
{
    const std::vector<std::uint32_t> keys = Keys(state.range(0));
    for (auto _ : state)
    {
        CMyHashTable<std::uint32_t> table(64);
        for (std::uint32_t key : keys)
            table.Insert(key).node->value = key;
        benchmark::DoNotOptimize(table.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CMyHashTableInsert)->Arg(256)->Arg(16384)->Arg(1 << 20);

void BM_CMyHashTableLookupHit(benchmark::State& state)
{
    const std::vector<std::uint32_t> keys = Keys(state.range(0));
    CMyHashTable<std::uint32_t> table(64);
    for (std::uint32_t key : keys)
        table.Insert(key).node->value = key;
    for (auto _ : state)
    {
        std::uint32_t sum = 0;
        for (std::uint32_t key : keys)
        {
            std::uint32_t value = 0;
            table.Lookup(key, value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CMyHashTableLookupHit)->Arg(256)->Arg(16384)->Arg(1 << 20);

void BM_CMyHashTableLookupMiss(benchmark::State& state)
{
    CMyHashTable<std::uint32_t> table(64);
    for (std::uint32_t key : Keys(state.range(0)))
        table.Insert(key).node->value = key;
    // Other keys of the same spread; the scramble is one-to-one, so the table holds none of them.
    const std::vector<std::uint32_t> misses = Keys(state.range(0), 0x80000000u);
    for (auto _ : state)
    {
        std::int64_t found = 0;
        for (std::uint32_t key : misses)
            found += table.Find(key) != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CMyHashTableLookupMiss)->Arg(256)->Arg(16384)->Arg(1 << 20);
// The yardstick: the same insertions and hits with std::unordered_map.
void BM_StdUnorderedMapInsert(benchmark::State& state)
{
    const std::vector<std::uint32_t> keys = Keys(state.range(0));
    for (auto _ : state)
    {
        std::unordered_map<std::uint32_t, std::uint32_t> table;
        for (std::uint32_t key : keys)
            table[key] = key;
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedMapInsert)->Arg(256)->Arg(16384)->Arg(1 << 20);

void BM_StdUnorderedMapLookupHit(benchmark::State& state)
{
    const std::vector<std::uint32_t> keys = Keys(state.range(0));
    std::unordered_map<std::uint32_t, std::uint32_t> table;
    for (std::uint32_t key : keys)
        table[key] = key;
    for (auto _ : state)
    {
        std::uint32_t sum = 0;
        for (std::uint32_t key : keys)
        {
            const auto found = table.find(key);
            sum += found == table.end() ? 0 : found->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedMapLookupHit)->Arg(256)->Arg(16384)->Arg(1 << 20);
} // namespace
