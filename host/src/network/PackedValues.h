#pragma once

// The values of the edge sources' features that evaluators read, packed into the network's
// packed row (docs/network-format.md, 1.7, values format 1), so that an open takes them in one
// pass instead of reading every feature's row. Plain values, no GDAL.

#include "host/network/NetworkDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rovadel::host::network
{
// One edge source's features: their object ids (ascending) and, row by row, the values of the
// fields named (folded names, in the order of the source class's fields).
struct PackedSourceValues
{
    std::int32_t sourceId = 0;
    bool hasShapes = false; // a feature of the source has a shape
    std::vector<std::u16string> fields;
    std::vector<std::int32_t> oids;
    std::vector<FieldValue> values; // oids.size() rows of fields.size() values
    // By field, as unpacked: every value of the field is a whole number, or every value a double.
    std::vector<bool> plain;
};

std::vector<std::uint8_t> PackValues(const std::vector<PackedSourceValues>& sources);
// False, for bytes that are not values of the format as PackValues writes them: a count beyond
// the bytes, object ids not ascending, a number that is not finite, bytes left over.
bool UnpackValues(const std::uint8_t* bytes,
                  std::size_t size,
                  std::vector<PackedSourceValues>* sources);
} // namespace rovadel::host::network
