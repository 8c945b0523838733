# The network's source tables, the map scale and the source convertor, over ASCII-map networks.
target_sources(${ROVADEL_TARGET} PRIVATE
    SourceConvertorTest.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE
    SourceTablesTest.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE
    DirTablesTest.cpp)
# Distances and bearings on the West Oakland sample imported in UTM and in longitude and latitude.
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
target_sources(${ROVADEL_TARGET} PRIVATE
    GeographicMeasuresTest.cpp)
