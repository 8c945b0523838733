# The recognizer framework and collection over stub recognizers; the stop and depart recognizers.
target_sources(${ROVADEL_TARGET} PRIVATE
    RecognizerCollTest.cpp
    StopRecognizerTest.cpp)
