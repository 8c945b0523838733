# The recognizer framework and collection; the stop, depart, time-zone, simple (and event),
# sequence, restriction and turning-arc recognizers.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/recognizers/RecognizerFramework.cpp
    src/model/recognizers/NetworkRecognizers.cpp
    src/model/recognizers/RuleRecognizers.cpp
    src/model/recognizers/StopRecognizers.cpp
    src/model/recognizers/TimeZoneRecognizer.cpp)
