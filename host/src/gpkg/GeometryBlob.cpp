#include "gpkg/GeometryBlob.h"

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
} // namespace rovadel::host::gpkg
