#pragma once

// The failure of a direct write into a GeoPackage (DirectTable, RTreeBatch, LayerRows): what could
// not be written, with SQLite's or GDAL's account of it.

#include <stdexcept>

namespace rovadel::host::gpkg
{
class DirectError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};
} // namespace rovadel::host::gpkg
