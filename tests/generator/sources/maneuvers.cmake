# The U-turn, complex, maneuver, intersection, door-transition and elevation recognizers over
# listed routes, and over drawn maps.
target_sources(${ROVADEL_TARGET} PRIVATE
    ManeuverRecognizerTest.cpp
    PassageMapTest.cpp
    PassageRecognizerTest.cpp
    UTurnMapTest.cpp
    UTurnRecognizerTest.cpp)
