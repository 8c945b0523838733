# The street directions container and the directions XML document it writes.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/DirectionElements.cpp
    src/DirectionsDocument.cpp
    src/RVStreetDirectionsContainer.cpp)
