# The route's sub-curves over host solves of an ASCII map and of the West Oakland sample.
target_sources(${ROVADEL_TARGET} PRIVATE
    RouteCurvesTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
