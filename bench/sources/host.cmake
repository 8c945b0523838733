# Benchmarks of the host layer: the route solver on a generated city grid and the OpenStreetMap
# import. GDAL is linked for clearing the /vsimem/ files the benchmarks write.
target_sources(${ROVADEL_TARGET} PRIVATE
    host/GridNetwork.cpp
    host/RouteSolverBench.cpp
    host/OsmImportBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::host GDAL::GDAL)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
