# The compact result objects: one maneuver over a West Oakland street given heights, a route's
# compact directions, their summary and the container of a run.
target_sources(${ROVADEL_TARGET} PRIVATE
    CompactStreetDirectionTest.cpp
    CompactStreetDirectionsTest.cpp)
