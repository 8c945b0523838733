# The evaluators that read the network's tables: road splits, landmarks and signposts (also those
# of small.osm imported). Their classes are private to the evaluation library, so the tests see
# its sources.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/route/src)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_ROUTE_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data/host")
target_sources(${ROVADEL_TARGET} PRIVATE
    ImportedSignpostsTest.cpp
    LandmarksTest.cpp
    RoadSplitsTest.cpp
    SignpostsTest.cpp
    SourceFeatureEvaluatorsTest.cpp)
# The directions attributes factory over an ASCII-map network's setup and a listed style section.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionsAttributesFactoryTest.cpp)
