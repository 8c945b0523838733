# What both agents and the engine call below their Execute: row and unit conversions, the events
# of direction items (their points checked against GDAL's own transformation), the cancel and
# progress adapter (private to the agents library), the route selection and the route command's
# direction lines.
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/agents/src")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com GDAL::GDAL)
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionEventsTest.cpp
    DirectionLinesTest.cpp
    RouteSelectionTest.cpp
    RowValuesTest.cpp
    TrackCancelBreakerTest.cpp)
