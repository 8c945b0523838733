// The compressed geometry of every street of the West Oakland sample (the sample imported once):
// BM_CompressedGeometryEncode encodes each street's polyline at centimetres;
// BM_CompressedGeometryRead is the plain pass it is read against, each vertex of the same polylines
// copied through the point collection into a point and its coordinates read. The "per_read" counter
// of the encoding is its time over the plain pass's, both timed in the same iterations.

#include "com/CompressedGeometry.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "support/network/SampleStreets.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace
{
using rovadel::host::IGeometry;
using rovadel::host::IPoint;
using rovadel::host::IPointCollection;

struct SStreets
{
    std::vector<ComPtr<IPointCollection>> lines;
    std::size_t vertices = 0;
};

const SStreets& Streets()
{
    static const SStreets streets = []
    {
        const rovadel::test::SampleStreets sample = rovadel::test::ReadSampleStreets(
            ROVADEL_WEST_OAKLAND, "/vsimem/compressed-geometry-bench/west-oakland.gpkg");
        SStreets s;
        for (const ComPtr<IGeometry>& shape : sample.shapes)
        {
            s.lines.push_back(shape.As<IPointCollection>());
            std::int32_t count = 0;
            s.lines.back()->get_PointCount(&count);
            s.vertices += static_cast<std::size_t>(count);
        }
        return s;
    }();
    return streets;
}

double ReadSeconds(const SStreets& streets, IPoint* point)
{
    const auto start = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (const ComPtr<IPointCollection>& line : streets.lines)
    {
        std::int32_t count = 0;
        line->get_PointCount(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            double x = 0.0;
            double y = 0.0;
            line->QueryPoint(i, point);
            point->QueryCoords(&x, &y);
            sum += x + y;
        }
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double EncodeSeconds(const SStreets& streets)
{
    const auto start = std::chrono::steady_clock::now();
    for (const ComPtr<IPointCollection>& line : streets.lines)
    {
        BSTR text = nullptr;
        rovadel::com::EncodeCompressedGeometry(0.01, 1.0, 1.0, line.Get(), &text);
        benchmark::DoNotOptimize(text);
        SysFreeString(text);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CompressedGeometryRead(benchmark::State& state)
{
    const SStreets& streets = Streets();
    const ComPtr<IPoint> point = rovadel::host::NewPoint();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSeconds(streets, point.Get()));
    state.counters["vertices"] = static_cast<double>(streets.vertices);
}
BENCHMARK(BM_CompressedGeometryRead)->Unit(benchmark::kMillisecond);

void BM_CompressedGeometryEncode(benchmark::State& state)
{
    const SStreets& streets = Streets();
    const ComPtr<IPoint> point = rovadel::host::NewPoint();
    double encode = 0.0;
    double read = 0.0;
    for (auto _ : state)
    {
        encode += EncodeSeconds(streets);
        state.PauseTiming();
        read += ReadSeconds(streets, point.Get());
        state.ResumeTiming();
    }
    state.counters["vertices"] = static_cast<double>(streets.vertices);
    state.counters["per_read"] = read > 0.0 ? encode / read : 0.0;
}
BENCHMARK(BM_CompressedGeometryEncode)->Unit(benchmark::kMillisecond);
} // namespace
