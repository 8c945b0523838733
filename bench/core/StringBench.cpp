// CMyString: appending into a growing string, and the cost of copies that share a block until
// one of them is written.

#include "core/CMyString.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{
// Builds a text of state.range(0) appends of a short word, the way directions texts are put
// together piece by piece.
void BM_CMyStringAppend(benchmark::State& state)
{
    const auto pieces = state.range(0);
    for (auto _ : state)
    {
        CMyString text;
        for (std::int64_t i = 0; i < pieces; ++i)
            text.Append(u"Turn left ");
        benchmark::DoNotOptimize(text.GetText());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_CMyStringAppend)->Arg(8)->Arg(64)->Arg(1024);

// Appending single units, the slowest growth pattern.
void BM_CMyStringAppendUnit(benchmark::State& state)
{
    const auto units = state.range(0);
    for (auto _ : state)
    {
        CMyString text;
        for (std::int64_t i = 0; i < units; ++i)
            text += static_cast<char16_t>(u'a' + i % 26);
        benchmark::DoNotOptimize(text.GetText());
    }
    state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_CMyStringAppendUnit)->Arg(64)->Arg(4096);

// A copy shares the block: no allocation, whatever the length.
void BM_CMyStringCopyShared(benchmark::State& state)
{
    CMyString source;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        source.Append(u"0123456789");
    for (auto _ : state)
    {
        CMyString copy(source);
        benchmark::DoNotOptimize(copy.GetText());
    }
}
BENCHMARK(BM_CMyStringCopyShared)->Arg(1)->Arg(1000);

// A copy that is then written detaches: the full text is copied once.
void BM_CMyStringCopyThenWrite(benchmark::State& state)
{
    CMyString source;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        source.Append(u"0123456789");
    for (auto _ : state)
    {
        CMyString copy(source);
        copy += u'!';
        benchmark::DoNotOptimize(copy.GetText());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 10 *
                            static_cast<std::int64_t>(sizeof(char16_t)));
}
BENCHMARK(BM_CMyStringCopyThenWrite)->Arg(1)->Arg(1000);

// Writing into an unshared string stays in place once it has room.
void BM_CMyStringAssignInPlace(benchmark::State& state)
{
    CMyString text(u"a text long enough to hold every assignment below");
    for (auto _ : state)
    {
        text.Assign(u"Continue on Main Street");
        benchmark::DoNotOptimize(text.GetText());
    }
}
BENCHMARK(BM_CMyStringAssignInPlace);

void BM_CMyStringReplace(benchmark::State& state)
{
    CMyString source;
    for (int i = 0; i < 100; ++i)
        source.Append(u"Turn [tl] onto [street]. ");
    for (auto _ : state)
    {
        CMyString text(source);
        benchmark::DoNotOptimize(text.Replace(u"[street]", u"Main Street"));
        benchmark::DoNotOptimize(text.GetText());
    }
}
BENCHMARK(BM_CMyStringReplace);
} // namespace
