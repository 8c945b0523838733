#include "gpkg/GeometryBlob.h"

#include "geometry/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rovadel::host::gpkg
{
namespace
{
constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kLittleEndian = 0x01;
constexpr std::uint8_t kEmpty = 0x10;
constexpr std::uint8_t kEnvelopeXy = 1 << 1;
constexpr std::uint8_t kEnvelopeXyz = 2 << 1;
constexpr std::uint8_t kEnvelopeMask = 0x0e;

void PutDouble(std::uint8_t* at, double value) { std::memcpy(at, &value, sizeof value); }
void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutNumber(std::vector<std::uint8_t>& out, double value)
{
    std::uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}
double GetDouble(const std::uint8_t* at)
{
    double value = 0.0;
    std::memcpy(&value, at, sizeof value);
    return value;
}
} // namespace

static_assert(sizeof(double) == 8, "the blob's numbers are IEEE doubles");

void MakeGeometryBlob(std::int32_t srsId,
                      const BlobShape& shape,
                      const BlobBounds& bounds,
                      const std::uint8_t* wkb,
                      std::size_t wkbSize,
                      std::vector<std::uint8_t>& out)
{
    // Blobs are written little-endian on every machine we build for.
    std::uint8_t flags = kLittleEndian;
    std::size_t envelope = 0;
    if (shape.empty)
        flags |= kEmpty;
    else if (!shape.point)
    {
        flags |= shape.hasZ ? kEnvelopeXyz : kEnvelopeXy;
        envelope = shape.hasZ ? 6 : 4;
    }
    out.resize(kHeaderSize + envelope * 8 + wkbSize);
    std::uint8_t* p = out.data();
    p[0] = 'G';
    p[1] = 'P';
    p[2] = 0; // version 1 of the binary form
    p[3] = flags;
    const auto id = static_cast<std::uint32_t>(srsId);
    for (int i = 0; i < 4; ++i)
        p[4 + i] = static_cast<std::uint8_t>(id >> (8 * i));
    p += kHeaderSize;
    if (envelope > 0)
    {
        const double values[] = {bounds.minX, bounds.maxX, bounds.minY,
                                 bounds.maxY, bounds.minZ, bounds.maxZ};
        for (std::size_t i = 0; i < envelope; ++i)
            PutDouble(p + 8 * i, values[i]);
        p += envelope * 8;
    }
    if (wkbSize > 0)
        std::memcpy(p, wkb, wkbSize);
}

void MakeEmptyPlaceholder(const std::vector<std::uint8_t>& blob, std::vector<std::uint8_t>& out)
{
    out.assign(blob.size(), 0);
    if (blob.size() < kHeaderSize)
        return;
    std::memcpy(out.data(), blob.data(), kHeaderSize);
    out[3] = static_cast<std::uint8_t>((blob[3] & ~kEnvelopeMask) | kEmpty);
}

bool BlobEnvelope(const std::vector<std::uint8_t>& blob, BlobBounds& bounds)
{
    if (blob.size() < kHeaderSize + 32 || (blob[3] & kEmpty) != 0 ||
        (blob[3] & kEnvelopeMask) == 0 || (blob[3] & kLittleEndian) == 0)
        return false;
    const std::uint8_t* p = blob.data() + kHeaderSize;
    bounds.minX = GetDouble(p);
    bounds.maxX = GetDouble(p + 8);
    bounds.minY = GetDouble(p + 16);
    bounds.maxY = GetDouble(p + 24);
    return true;
}
bool HostShapeWkb(const detail::Shape& shape,
                  const LayerForm& form,
                  std::vector<std::uint8_t>& wkb,
                  BlobBounds& bounds)
{
    const bool point = shape.type == kGeometryPoint;
    const std::size_t parts = point ? 1 : shape.PartCount();
    if (shape.vertices.empty() || point != form.point ||
        (!point && (shape.type != kGeometryPolyline || parts == 0 || (parts > 1 && !form.multi))))
        return false;
    // ISO codes: the flat type, plus 1000 with z, 2000 with m.
    const std::uint32_t dimensions = (form.z ? 1000u : 0u) + (form.m ? 2000u : 0u);
    const std::vector<Vertex>& v = shape.vertices;
    bounds = {v[0].x, v[0].x, v[0].y, v[0].y, 0.0, 0.0};
    bool first = true;
    wkb.clear();
    const auto header = [&](std::uint32_t type)
    {
        wkb.push_back(0x01);
        PutWord(wkb, type + dimensions);
    };
    const auto vertex = [&](const Vertex& p)
    {
        const double z = shape.zAware ? p.z : 0.0;
        if (std::isnan(p.x) || std::isnan(p.y) || (form.z && std::isnan(z)))
            return false;
        bounds.minX = std::min(bounds.minX, p.x);
        bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.minY = std::min(bounds.minY, p.y);
        bounds.maxY = std::max(bounds.maxY, p.y);
        if (form.z)
        {
            bounds.minZ = first ? z : std::min(bounds.minZ, z);
            bounds.maxZ = first ? z : std::max(bounds.maxZ, z);
        }
        first = false;
        PutNumber(wkb, p.x);
        PutNumber(wkb, p.y);
        if (form.z)
            PutNumber(wkb, z);
        if (form.m)
            PutNumber(wkb, shape.mAware ? p.m : 0.0);
        return true;
    };
    if (point)
    {
        header(1);
        return vertex(v[0]);
    }
    if (form.multi)
    {
        header(5);
        PutWord(wkb, static_cast<std::uint32_t>(parts));
    }
    for (std::size_t k = 0; k < parts; ++k)
    {
        const std::size_t begin = shape.PartBegin(k);
        const std::size_t end = shape.PartEnd(k);
        header(2);
        PutWord(wkb, static_cast<std::uint32_t>(end - begin));
        for (std::size_t i = begin; i < end; ++i)
            if (!vertex(v[i]))
                return false;
    }
    return true;
}
} // namespace rovadel::host::gpkg
