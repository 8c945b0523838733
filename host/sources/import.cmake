# The OpenStreetMap importer (libosmium, header-only, with the compression and XML libraries it
# reads through).
find_package(BZip2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_path(OSMIUM_INCLUDE_DIR osmium/osm.hpp REQUIRED)
target_include_directories(${ROVADEL_TARGET} SYSTEM PRIVATE "${OSMIUM_INCLUDE_DIR}")
target_link_libraries(${ROVADEL_TARGET} PRIVATE BZip2::BZip2 ZLIB::ZLIB EXPAT::EXPAT
    Threads::Threads)
target_sources(${ROVADEL_TARGET} PRIVATE
    src/import/GdalExtras.cpp
    src/import/NetworkRoute.cpp
    src/import/OsmImport.cpp
    src/import/OsmMapping.cpp
    src/import/OsmNetworkBuilder.cpp
    src/import/OsmReader.cpp
    src/import/XmlCoordinateFilter.cpp)
