# The recognizer framework and collection; the stop, depart, time-zone, simple (and event),
# sequence, restriction, turning-arc, U-turn, complex, maneuver, intersection, door-transition and
# elevation recognizers.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/recognizers/ManeuverRecognizers.cpp
    src/model/recognizers/PassageRecognizers.cpp
    src/model/recognizers/RecognizerFramework.cpp
    src/model/recognizers/NetworkRecognizers.cpp
    src/model/recognizers/RuleRecognizers.cpp
    src/model/recognizers/StopRecognizers.cpp
    src/model/recognizers/TimeZoneRecognizer.cpp
    src/model/recognizers/UTurnRecognizer.cpp)
