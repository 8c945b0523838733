# Road names: storage and caches, name generation along a route. The road-name classes are private
# to the evaluation library, so the tests see its sources.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/route/src)
target_sources(${ROVADEL_TARGET} PRIVATE
    RoadNameStorageTest.cpp)
