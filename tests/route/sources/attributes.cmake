# The evaluators that read the network's tables: road splits, landmarks and signposts. Their
# classes are private to the evaluation library, so the tests see its sources.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/route/src)
target_sources(${ROVADEL_TARGET} PRIVATE
    LandmarksTest.cpp
    SignpostsTest.cpp
    RoadSplitsTest.cpp)
