# The OpenStreetMap importer. The West Oakland test counts the sample's raw ways with a libosmium
# pass of its own.
find_package(BZip2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_path(OSMIUM_INCLUDE_DIR osmium/osm.hpp REQUIRED)
target_include_directories(${ROVADEL_TARGET} SYSTEM PRIVATE "${OSMIUM_INCLUDE_DIR}")
# The reader's own classes (the XML coordinate filter) are tested through the OpenStreetMap part.
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel_host_osm BZip2::BZip2 ZLIB::ZLIB
    EXPAT::EXPAT Threads::Threads)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_HOST_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/../data/host"
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
target_sources(${ROVADEL_TARGET} PRIVATE
    import/AccessRulesTest.cpp
    import/ImportOutputTest.cpp
    import/NetworkRouteTest.cpp
    import/OsmImportTest.cpp
    import/OsmMappingTest.cpp
    import/StopPiecesTest.cpp
    import/StoredTopologyTest.cpp)
