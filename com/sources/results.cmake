# The result objects: the array templates and array classes, the direction strings, the street
# direction event and the event lists, the street direction item and a route's street directions.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/DirectionStrings.cpp
    src/EventLists.cpp
    src/RVStreetDirection.cpp
    src/RVStreetDirectionEvent.cpp
    src/RVStreetDirections.cpp)
