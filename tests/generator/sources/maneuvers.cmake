# The U-turn, complex, maneuver, intersection, door-transition and elevation recognizers over
# listed routes.
target_sources(${ROVADEL_TARGET} PRIVATE
    ManeuverRecognizerTest.cpp
    PassageRecognizerTest.cpp
    UTurnRecognizerTest.cpp)
