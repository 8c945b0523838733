# The recognizer framework and collection, and the stop and depart recognizers.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/recognizers/RecognizerFramework.cpp
    src/model/recognizers/StopRecognizers.cpp)
