# Road names: storage and caches, name generation along a route. The road-name classes are private
# to the evaluation library, so the tests see its sources.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/route/src)
# The West Oakland sample (the same extract as the host's import tests) and the plug-ins.
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::network_adapter)
target_sources(${ROVADEL_TARGET} PRIVATE
    RoadNameGenerationTest.cpp
    RoadNameStorageTest.cpp
    RoadNamesWestOaklandTest.cpp)
# Valencies and turn angles along a route of the West Oakland sample, in UTM and in degrees.
target_sources(${ROVADEL_TARGET} PRIVATE
    ElementsWestOaklandTest.cpp)
