# The route geometry of the writers over host solves of an ASCII map.
target_sources(${ROVADEL_TARGET} PRIVATE
    RouteGeometryTest.cpp)
