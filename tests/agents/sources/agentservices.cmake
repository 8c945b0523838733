# What both agents and the engine call below their Execute: row and unit conversions, the cancel
# and progress adapter (private to the agents library) and the route selection.
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/agents/src")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
target_sources(${ROVADEL_TARGET} PRIVATE
    RouteSelectionTest.cpp
    RowValuesTest.cpp
    TrackCancelBreakerTest.cpp)
