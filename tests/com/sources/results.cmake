# The result objects: the array template and classes, direction strings, the street direction
# event and its lists, the street direction item and a route's street directions. The tests make some classes directly, to look at an array's buffer.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionStringsTest.cpp
    EventListsTest.cpp
    ResultArraysTest.cpp
    StreetDirectionEventTest.cpp
    StreetDirectionTest.cpp
    StreetDirectionsTest.cpp
    XMLArrayTest.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/com/src")
