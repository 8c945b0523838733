# What both agents and the engine call below their Execute: the events of direction items, the
# cancel and progress adapter over the host's tracker, and the route selection.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionEvents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/CTrackCancelBreaker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RouteSelection.cpp)
