# The OpenStreetMap importer. Its reading of extracts (libosmium, header-only, with the compression
# and XML libraries it reads through) is a library of its own, the host's OpenStreetMap part
# (host/CMakeLists.txt), which the importer loads on first use; its clean-up of GDAL's extras
# (GdalExtras.cpp) is in the host's SQLite part.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/import/NetworkRoute.cpp
    src/import/OsmExtract.cpp
    src/import/OsmImport.cpp
    src/import/OsmMapping.cpp
    src/import/OsmNetworkBuilder.cpp
    src/import/OsmPart.cpp)
