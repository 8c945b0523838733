# The compressed geometry text over host polylines, and every street of the West Oakland sample.
target_sources(${ROVADEL_TARGET} PRIVATE
    CompressedGeometryTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::host)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
