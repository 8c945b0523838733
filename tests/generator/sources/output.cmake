# The directions output builder: item geometry and maneuver information, direction texts and the
# fill of a route's directions.
target_sources(${ROVADEL_TARGET} PRIVATE
    OutputFillTest.cpp
    OutputGeometryTest.cpp
    OutputTextsTest.cpp)
