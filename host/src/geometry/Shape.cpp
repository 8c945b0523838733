#include "geometry/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace rovadel::host::detail
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double SegmentLength(const Vertex& a, const Vertex& b, bool in3D)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (!in3D)
        return std::hypot(dx, dy);
    const double dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vertex Interpolate(const Vertex& a, const Vertex& b, double f)
{
    if (f <= 0.0)
        return a;
    if (f >= 1.0)
        return b;
    return Vertex{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
                  a.m + (b.m - a.m) * f};
}

double PartLength(const Shape& s, std::size_t begin, std::size_t end, bool in3D)
{
    double total = 0.0;
    for (std::size_t i = begin + 1; i < end; ++i)
        total += SegmentLength(s.vertices[i - 1], s.vertices[i], in3D);
    return total;
}

// The vertex at distance d (0 <= d <= part length) along the part [begin, end).
Vertex PointInPart(const Shape& s, std::size_t begin, std::size_t end, double d, bool in3D)
{
    if (d <= 0.0 || end - begin == 1)
        return s.vertices[begin];
    double walked = 0.0;
    for (std::size_t i = begin + 1; i < end; ++i)
    {
        const double len = SegmentLength(s.vertices[i - 1], s.vertices[i], in3D);
        if (d <= walked + len)
        {
            if (d == walked + len)
                return s.vertices[i];
            if (len == 0.0)
                return s.vertices[i - 1];
            return Interpolate(s.vertices[i - 1], s.vertices[i], (d - walked) / len);
        }
        walked += len;
    }
    return s.vertices[end - 1];
}

// The piece of part [begin, end) between the local distances a < b.
std::vector<Vertex>
PieceOfPart(const Shape& s, std::size_t begin, std::size_t end, double a, double b, bool in3D)
{
    std::vector<Vertex> out;
    out.push_back(PointInPart(s, begin, end, a, in3D));
    double walked = 0.0;
    for (std::size_t i = begin + 1; i < end; ++i)
    {
        walked += SegmentLength(s.vertices[i - 1], s.vertices[i], in3D);
        if (walked > a && walked < b)
            out.push_back(s.vertices[i]);
    }
    out.push_back(PointInPart(s, begin, end, b, in3D));
    return out;
}

// Every part as [begin, end) ranges; a point or multipoint counts as one part.
std::vector<std::pair<std::size_t, std::size_t>> Parts(const Shape& s)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    if (s.vertices.empty())
        return parts;
    if (!s.HasParts())
    {
        parts.emplace_back(0, s.vertices.size());
        return parts;
    }
    for (std::size_t k = 0; k < s.PartCount(); ++k)
        parts.emplace_back(s.PartBegin(k), s.PartEnd(k));
    return parts;
}

double DistanceToSegment(const Vertex& p, const Vertex& a, const Vertex& b, bool in3D)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = in3D ? b.z - a.z : 0.0;
    const double px = p.x - a.x, py = p.y - a.y, pz = in3D ? p.z - a.z : 0.0;
    const double len2 = dx * dx + dy * dy + dz * dz;
    double t = 0.0;
    if (len2 > 0.0)
        t = std::clamp((px * dx + py * dy + pz * dz) / len2, 0.0, 1.0);
    const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
} // namespace

Bounds::Bounds() : zmin(kNaN), zmax(kNaN), mmin(kNaN), mmax(kNaN) {}

bool Shape::HasParts() const { return type != kGeometryPoint && type != kGeometryMultipoint; }

std::size_t Shape::PartCount() const { return partStarts.size(); }

std::size_t Shape::PartBegin(std::size_t k) const { return partStarts[k]; }

std::size_t Shape::PartEnd(std::size_t k) const
{
    return k + 1 < partStarts.size() ? partStarts[k + 1] : vertices.size();
}

void Shape::EnsureLastPart()
{
    if (HasParts() && partStarts.empty())
        partStarts.push_back(vertices.size());
}

void Shape::Clear()
{
    vertices.clear();
    partStarts.clear();
}

void Shape::RemoveVertices(std::size_t index, std::size_t count)
{
    if (count == 0)
        return;
    const std::size_t last = index + count;
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < partStarts.size(); ++k)
    {
        const std::size_t b = PartBegin(k), e = PartEnd(k);
        // Vertices of this part that survive, counted before the part in the new numbering.
        const std::size_t removedBefore = b <= index ? 0 : std::min(b, last) - index;
        const std::size_t hi = std::min(e, last), lo = std::max(b, index);
        const std::size_t removedInside = hi > lo ? hi - lo : 0;
        if (e - b > removedInside)
            starts.push_back(b - removedBefore);
    }
    vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(index),
                   vertices.begin() + static_cast<std::ptrdiff_t>(last));
    partStarts = std::move(starts);
}

void Shape::AppendParts(const Shape& other)
{
    if (other.vertices.empty())
        return;
    const Shape copy = other; // other may be this shape
    const std::size_t offset = vertices.size();
    if (HasParts())
    {
        if (copy.HasParts())
            for (std::size_t start : copy.partStarts)
                partStarts.push_back(offset + start);
        else
            partStarts.push_back(offset);
    }
    vertices.insert(vertices.end(), copy.vertices.begin(), copy.vertices.end());
}

void Shape::Reverse()
{
    std::reverse(vertices.begin(), vertices.end());
    if (partStarts.empty())
        return;
    std::vector<std::size_t> sizes;
    for (std::size_t k = 0; k < PartCount(); ++k)
        sizes.push_back(PartEnd(k) - PartBegin(k));
    std::reverse(sizes.begin(), sizes.end());
    std::size_t at = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k)
    {
        partStarts[k] = at;
        at += sizes[k];
    }
}

bool SameCoordinates(const Shape& a, const Shape& b)
{
    if (a.vertices.size() != b.vertices.size() || a.partStarts != b.partStarts ||
        a.zAware != b.zAware || a.mAware != b.mAware)
        return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
    {
        const Vertex& p = a.vertices[i];
        const Vertex& q = b.vertices[i];
        if (!SameDouble(p.x, q.x) || !SameDouble(p.y, q.y))
            return false;
        if (a.zAware && !SameDouble(p.z, q.z))
            return false;
        if (a.mAware && !SameDouble(p.m, q.m))
            return false;
    }
    return true;
}

Bounds ComputeBounds(const Shape& shape)
{
    Bounds b;
    for (const Vertex& v : shape.vertices)
    {
        if (b.empty)
        {
            b.empty = false;
            b.xmin = b.xmax = v.x;
            b.ymin = b.ymax = v.y;
        }
        else
        {
            b.xmin = std::min(b.xmin, v.x);
            b.xmax = std::max(b.xmax, v.x);
            b.ymin = std::min(b.ymin, v.y);
            b.ymax = std::max(b.ymax, v.y);
        }
        if (shape.zAware && !std::isnan(v.z))
        {
            b.zmin = std::isnan(b.zmin) ? v.z : std::min(b.zmin, v.z);
            b.zmax = std::isnan(b.zmax) ? v.z : std::max(b.zmax, v.z);
        }
        if (shape.mAware && !std::isnan(v.m))
        {
            b.mmin = std::isnan(b.mmin) ? v.m : std::min(b.mmin, v.m);
            b.mmax = std::isnan(b.mmax) ? v.m : std::max(b.mmax, v.m);
        }
    }
    return b;
}

double Length(const Shape& shape, bool in3D)
{
    const bool use3D = in3D && shape.zAware;
    double total = 0.0;
    for (const auto& [b, e] : Parts(shape))
        total += PartLength(shape, b, e, use3D);
    return total;
}

Vertex PointAlong(const Shape& shape, double d, bool in3D)
{
    const bool use3D = in3D && shape.zAware;
    const auto parts = Parts(shape);
    double offset = 0.0;
    if (!(d > 0.0))
        d = 0.0; // NaN as well as negative distances start at the first vertex
    for (const auto& [b, e] : parts)
    {
        const double len = PartLength(shape, b, e, use3D);
        if (d <= offset + len)
            return PointInPart(shape, b, e, d - offset, use3D);
        offset += len;
    }
    return shape.vertices.back();
}

Shape SubCurve(const Shape& shape, double from, double to, bool in3D)
{
    Shape out;
    out.type = kGeometryPolyline;
    out.zAware = shape.zAware;
    out.mAware = shape.mAware;
    out.reference = shape.reference;
    if (shape.vertices.empty())
        return out;
    const bool use3D = in3D && shape.zAware;
    const double total = Length(shape, in3D);
    auto clampDistance = [total](double d)
    { return std::isnan(d) ? 0.0 : std::clamp(d, 0.0, total); };
    from = clampDistance(from);
    to = clampDistance(to);
    if (from == to)
    {
        const Vertex v = PointAlong(shape, from, in3D);
        out.partStarts.push_back(0);
        out.vertices = {v, v};
        return out;
    }
    const bool reversed = from > to;
    if (reversed)
        std::swap(from, to);
    double offset = 0.0;
    for (const auto& [b, e] : Parts(shape))
    {
        const double len = PartLength(shape, b, e, use3D);
        const double lo = std::max(from, offset);
        const double hi = std::min(to, offset + len);
        if (lo < hi)
        {
            std::vector<Vertex> piece = PieceOfPart(shape, b, e, lo - offset, hi - offset, use3D);
            out.partStarts.push_back(out.vertices.size());
            out.vertices.insert(out.vertices.end(), piece.begin(), piece.end());
        }
        offset += len;
    }
    if (reversed)
        out.Reverse();
    return out;
}

void SetMsBetween(Shape& shape, double from, double to)
{
    shape.mAware = true;
    const std::size_t n = shape.vertices.size();
    if (n == 0)
        return;
    const double total = Length(shape, false);
    if (n == 1)
    {
        shape.vertices[0].m = from;
        return;
    }
    if (total == 0.0)
    {
        for (std::size_t i = 0; i < n; ++i)
            shape.vertices[i].m =
                from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1);
        return;
    }
    double walked = 0.0;
    for (const auto& [b, e] : Parts(shape))
        for (std::size_t i = b; i < e; ++i)
        {
            if (i > b)
                walked += SegmentLength(shape.vertices[i - 1], shape.vertices[i], false);
            shape.vertices[i].m = from + (to - from) * (walked / total);
        }
    shape.vertices.back().m = to;
}

void Generalize(Shape& shape, double maxOffset, bool in3D)
{
    const bool use3D = in3D && shape.zAware;
    std::vector<Vertex> kept;
    std::vector<std::size_t> starts;
    for (const auto& [b, e] : Parts(shape))
    {
        std::vector<bool> keep(e - b, false);
        keep.front() = true;
        keep.back() = true;
        std::vector<std::pair<std::size_t, std::size_t>> stack;
        if (e - b > 2)
            stack.emplace_back(b, e - 1);
        while (!stack.empty())
        {
            const auto [first, last] = stack.back();
            stack.pop_back();
            double worst = -1.0;
            std::size_t at = first;
            for (std::size_t i = first + 1; i < last; ++i)
            {
                const double d = DistanceToSegment(shape.vertices[i], shape.vertices[first],
                                                   shape.vertices[last], use3D);
                if (d > worst)
                {
                    worst = d;
                    at = i;
                }
            }
            if (worst > maxOffset)
            {
                keep[at - b] = true;
                if (at - first > 1)
                    stack.emplace_back(first, at);
                if (last - at > 1)
                    stack.emplace_back(at, last);
            }
        }
        if (shape.HasParts())
            starts.push_back(kept.size());
        for (std::size_t i = b; i < e; ++i)
            if (keep[i - b])
                kept.push_back(shape.vertices[i]);
    }
    shape.vertices = std::move(kept);
    if (shape.HasParts())
        shape.partStarts = std::move(starts);
}
} // namespace rovadel::host::detail
