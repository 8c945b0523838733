#pragma once

// What GDAL puts into every GeoPackage it makes and no reader of a network needs: the feature
// counts it keeps in gpkg_ogr_contents (the table, and an insert and a delete trigger on every
// table) and the empty tables of tiles (gpkg_tile_matrix_set and gpkg_tile_matrix with their ten
// triggers). SQLite parses every object of a file's schema when a connection first reads it, and
// these are half of an imported network's. The file stays a GeoPackage without them (both are
// optional): GDAL then counts a table's features by its rows, and makes the tables of tiles when it
// first stores tiles.

#include <string>

namespace rovadel::host::osm
{
// Drops them from the GeoPackage file at path (which no connection is writing), in one
// transaction; the tables of tiles only while they hold none. Answers the empty text, or why the
// file could not be changed (it is then left as it was).
std::string DropGdalExtras(const std::string& path);
} // namespace rovadel::host::osm
