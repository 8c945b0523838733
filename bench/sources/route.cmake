# Benchmarks of the route model and the element index of the directions network.
target_sources(${ROVADEL_TARGET} PRIVATE
    route/ElementIndexBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::route rovadel::network)
# Road names along a route over the grid's streets (bench/host/GridNetwork.h, listed by the host
# fragment); the road-name classes are private to the evaluation library, and the listed sources
# and names setup come from the test support headers.
target_sources(${ROVADEL_TARGET} PRIVATE
    route/RoadNamesBench.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/route/src"
    "${PROJECT_SOURCE_DIR}/bench/host" "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::route_eval)
# Loading the signposts and the landmarks of a 500-element route.
target_sources(${ROVADEL_TARGET} PRIVATE
    route/TableEvaluatorsBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::host)
