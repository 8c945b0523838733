# The U-turn, complex, maneuver, intersection, door-transition and elevation recognizers over
# listed routes, and the U-turn recognizer over drawn maps.
target_sources(${ROVADEL_TARGET} PRIVATE
    ManeuverRecognizerTest.cpp
    PassageRecognizerTest.cpp
    UTurnMapTest.cpp
    UTurnRecognizerTest.cpp)
