#include "geometry/Projection.h"

#include "geometry/GdalErrors.h"
#include "geometry/SpatialReferenceObject.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ogr_spatialref.h>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::detail
{
namespace
{
struct TransformationDeleter
{
    void operator()(OGRCoordinateTransformation* t) const
    {
        OGRCoordinateTransformation::DestroyCT(t);
    }
};
using TransformationPtr = std::unique_ptr<OGRCoordinateTransformation, TransformationDeleter>;

// Transformations are not thread-safe and costly to build: one cache per thread, keyed by the two
// systems. A null entry remembers a pair that cannot be transformed.
constexpr std::size_t kCacheLimit = 64;

using TransformationCache = std::map<std::pair<std::string, std::string>, TransformationPtr>;

TransformationCache& Cache()
{
    thread_local TransformationCache cache;
    return cache;
}

OGRCoordinateTransformation* CachedTransformation(const SpatialReferenceObject& from,
                                                  const SpatialReferenceObject& to)
{
    TransformationCache& cache = Cache();
    auto key = std::make_pair(from.Key(), to.Key());
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();
    if (cache.size() >= kCacheLimit)
        cache.clear();
    TransformationPtr made(OGRCreateCoordinateTransformation(&from.Ogr(), &to.Ogr()));
    OGRCoordinateTransformation* raw = made.get();
    cache.emplace(std::move(key), std::move(made));
    return raw;
}

// Resolves the two references; false when nothing has to move (same system, or no source).
// Throws E_INVALIDARG for references that are not ours.
bool NeedsTransformation(ISpatialReference* from,
                         ISpatialReference* target,
                         SpatialReferenceObject*& source,
                         SpatialReferenceObject*& destination)
{
    destination = AsSpatialReferenceObject(target);
    if (destination == nullptr)
        throw E_INVALIDARG;
    if (from == nullptr || from == target)
        return false;
    source = AsSpatialReferenceObject(from);
    if (source == nullptr)
        throw E_INVALIDARG;
    return !source->SameSystem(*destination);
}

// Transforms the points in place; false when any fails.
bool Transform(const SpatialReferenceObject& source,
               const SpatialReferenceObject& destination,
               std::vector<double>& x,
               std::vector<double>& y,
               std::vector<int>& ok)
{
    ok.assign(x.size(), 0);
    OGRCoordinateTransformation* t = CachedTransformation(source, destination);
    if (t == nullptr)
        return false;
    t->Transform(x.size(), x.data(), y.data(), nullptr, ok.data());
    for (std::size_t i = 0; i < x.size(); ++i)
        if (ok[i] == 0 || !std::isfinite(x[i]) || !std::isfinite(y[i]))
            ok[i] = 0;
    return std::all_of(ok.begin(), ok.end(), [](int v) { return v != 0; });
}
} // namespace

std::size_t CachedTransformationCount() { return Cache().size(); }

HRESULT ProjectShape(Shape& shape, ISpatialReference* target)
{
    if (target == nullptr)
        return E_POINTER;
    SpatialReferenceObject* source = nullptr;
    SpatialReferenceObject* destination = nullptr;
    if (!NeedsTransformation(shape.reference.Get(), target, source, destination) ||
        shape.vertices.empty())
    {
        shape.reference = target;
        return S_OK;
    }
    std::vector<double> x, y;
    x.reserve(shape.vertices.size());
    y.reserve(shape.vertices.size());
    for (const Vertex& v : shape.vertices)
    {
        x.push_back(v.x);
        y.push_back(v.y);
    }
    std::vector<int> ok;
    QuietGdalErrors quiet;
    if (!Transform(*source, *destination, x, y, ok))
        return ReportGdalFailure(E_FAIL, "the geometry cannot be projected");
    for (std::size_t i = 0; i < shape.vertices.size(); ++i)
    {
        shape.vertices[i].x = x[i];
        shape.vertices[i].y = y[i];
    }
    shape.reference = target;
    return S_OK;
}

HRESULT ProjectBox(ISpatialReference* from,
                   ISpatialReference* target,
                   double& xmin,
                   double& ymin,
                   double& xmax,
                   double& ymax)
{
    if (target == nullptr)
        return E_POINTER;
    SpatialReferenceObject* source = nullptr;
    SpatialReferenceObject* destination = nullptr;
    if (!NeedsTransformation(from, target, source, destination))
        return S_OK;
    // The outline, 20 steps per side, so that curved images of straight sides are covered.
    constexpr int kSteps = 20;
    std::vector<double> x, y;
    for (int i = 0; i <= kSteps; ++i)
    {
        const double f = static_cast<double>(i) / kSteps;
        const double px = xmin + (xmax - xmin) * f;
        const double py = ymin + (ymax - ymin) * f;
        x.insert(x.end(), {px, px, xmin, xmax});
        y.insert(y.end(), {ymin, ymax, py, py});
    }
    std::vector<int> ok;
    QuietGdalErrors quiet;
    Transform(*source, *destination, x, y, ok);
    bool any = false;
    double nxmin = 0, nymin = 0, nxmax = 0, nymax = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        if (ok[i] == 0)
            continue;
        if (!any)
        {
            nxmin = nxmax = x[i];
            nymin = nymax = y[i];
            any = true;
            continue;
        }
        nxmin = std::min(nxmin, x[i]);
        nxmax = std::max(nxmax, x[i]);
        nymin = std::min(nymin, y[i]);
        nymax = std::max(nymax, y[i]);
    }
    if (!any)
        return ReportGdalFailure(E_FAIL, "the envelope cannot be projected");
    xmin = nxmin;
    ymin = nymin;
    xmax = nxmax;
    ymax = nymax;
    return S_OK;
}
} // namespace rovadel::host::detail
