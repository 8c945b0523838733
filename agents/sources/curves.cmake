# The route's sub-curves: the polyline of a stretch of route for compact directions.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/RouteCurves.cpp)
