# The recognizer framework and collection; the stop, depart and time-zone recognizers.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/recognizers/RecognizerFramework.cpp
    src/model/recognizers/StopRecognizers.cpp
    src/model/recognizers/TimeZoneRecognizer.cpp)
