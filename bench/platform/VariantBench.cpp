// Text-to-number conversion through VariantChangeType, the path attribute values take.

#include "platform/com/Automation.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_VariantChangeTypeBstrToR8(benchmark::State& state)
{
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"12345.678");
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state)
    {
        // The same result variant is reused, so each later call overwrites the double of the
        // previous one.
        benchmark::DoNotOptimize(VariantChangeType(&result, &source, 0, VT_R8));
        benchmark::DoNotOptimize(result.dblVal);
    }
    // Frees the string from SysAllocString, which source has to hold until the last conversion is
    // done.
    VariantClear(&source);
    VariantClear(&result);
}
BENCHMARK(BM_VariantChangeTypeBstrToR8);
} // namespace
