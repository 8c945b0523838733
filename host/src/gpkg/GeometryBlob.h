#pragma once

// The GeoPackage binary form of a geometry: "GP", version 0, a flags byte (little-endian, the
// envelope's kind, the empty bit), the spatial reference system id, the envelope, then the
// geometry's ISO WKB, as GDAL's GeoPackage driver writes it. Made here so that a row can be
// inserted without GDAL's feature machinery.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rovadel::host::detail
{
struct Shape;
}

namespace rovadel::host::gpkg
{
// The bounds a blob's envelope holds: x and y always, z for a geometry with heights.
struct BlobBounds
{
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    double minZ = 0.0, maxZ = 0.0;
};

// What the header says of the geometry besides its WKB.
struct BlobShape
{
    bool point = false; // a point has no envelope
    bool empty = false; // an empty geometry has no envelope and the empty bit
    bool hasZ = false;  // the envelope holds z as well
};

// out becomes the blob of wkb (ISO, little-endian) with that header.
void MakeGeometryBlob(std::int32_t srsId,
                      const BlobShape& shape,
                      const BlobBounds& bounds,
                      const std::uint8_t* wkb,
                      std::size_t wkbSize,
                      std::vector<std::uint8_t>& out);

// The blob of the same size that the R-tree's insert trigger passes over: blob's header with the
// empty bit and no envelope, every byte after it zero. blob must be a blob MakeGeometryBlob made.
void MakeEmptyPlaceholder(const std::vector<std::uint8_t>& blob, std::vector<std::uint8_t>& out);

// The geometry of a layer: a point, or a multi line string (multi) or a line string; with z and
// with m as the layer has them.
struct LayerForm
{
    bool point = false;
    bool multi = false;
    bool z = false;
    bool m = false;
};

// The ISO WKB (little-endian) and the bounds of one of the host's points or polylines, byte for
// byte as GDAL writes the geometry the host gives a layer of that form for it: parts kept apart
// in a multi line string, z and m where the layer has them (0 where the shape has none). False
// for a shape of another form, an empty one and one with a coordinate the bounds hold that is no
// number: that one goes through GDAL's geometry.
bool HostShapeWkb(const detail::Shape& shape,
                  const LayerForm& form,
                  std::vector<std::uint8_t>& wkb,
                  BlobBounds& bounds);

// The x and y envelope of a blob MakeGeometryBlob made with an envelope; false for a point or an
// empty blob.
bool BlobEnvelope(const std::vector<std::uint8_t>& blob, BlobBounds& bounds);
} // namespace rovadel::host::gpkg
