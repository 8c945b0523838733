# The recognizer framework and collection over stub recognizers; the stop, depart and time-zone
# recognizers.
target_sources(${ROVADEL_TARGET} PRIVATE
    RecognizerCollTest.cpp
    StopRecognizerTest.cpp
    TimeZoneRecognizerTest.cpp)
