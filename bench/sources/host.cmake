# Benchmarks of the host layer: the route solver on a generated city grid and on the networks of
# real extracts, the OpenStreetMap import beside a plain libosmium pass, and stop location. GDAL is
# linked for clearing the /vsimem/ files the benchmarks write; the host's own sources folder is
# included for the solver's graph, whose search and stop location are measured alone.
find_package(BZip2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_path(OSMIUM_INCLUDE_DIR osmium/osm.hpp REQUIRED)
target_sources(${ROVADEL_TARGET} PRIVATE
    host/GridNetwork.cpp
    host/OsmImportBench.cpp
    host/RealNetworkBench.cpp
    host/RouteSolverBench.cpp
    host/SolverBenchSupport.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/host/src")
target_include_directories(${ROVADEL_TARGET} SYSTEM PRIVATE "${OSMIUM_INCLUDE_DIR}")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::host GDAL::GDAL BZip2::BZip2 ZLIB::ZLIB
    EXPAT::EXPAT Threads::Threads)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2"
    ROVADEL_BENCH_DATA="${PROJECT_SOURCE_DIR}/tests/data/host")
