# The recognizer framework and collection over stub recognizers; the stop, depart and time-zone
# recognizers; the simple, event, sequence, restriction and turning-arc recognizers over listed
# facts and networks and over routes on drawn maps.
target_sources(${ROVADEL_TARGET} PRIVATE
    RecognizerCollTest.cpp
    RecognizerMapTest.cpp
    RuleRecognizerTest.cpp
    StopRecognizerTest.cpp
    TimeZoneRecognizerTest.cpp)
