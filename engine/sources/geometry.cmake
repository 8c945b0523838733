# The route geometry of the writers: points along path elements and of direction items, edge
# pieces, route measures, Z awareness and coordinate resolutions, over the traversal result.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/RouteGeometry.cpp)
