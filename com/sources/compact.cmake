# The compact result objects: one maneuver, a route's compact directions, their summary and the
# container of a run.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/RVCompactStreetDirection.cpp
    src/RVCompactStreetDirections.cpp
    src/RVCompactStreetDirectionSummary.cpp
    src/RVCompactStreetDirectionsContainer.cpp)
