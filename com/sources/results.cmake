# The result objects: the array templates and array classes, the direction strings, the street
# direction event and the event lists.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/DirectionStrings.cpp
    src/EventLists.cpp
    src/RVStreetDirectionEvent.cpp)
