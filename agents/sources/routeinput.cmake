# The route input of a solve: conversions over host rows, route timing and cumulative values, the
# stop readers and the route builders.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/RowValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RouteTiming.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/StopReading.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RouteInput.cpp)
# Directions of a solved route for the route command.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionLines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RouteDirections.cpp)
