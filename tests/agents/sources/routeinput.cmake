# The route input over host solves of ASCII maps: paths, elements, stops, caches and timing.
target_sources(${ROVADEL_TARGET} PRIVATE
    RouteInputTest.cpp
    RouteTimingTest.cpp)
