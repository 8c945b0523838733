# The fork-side decision and the fork recognizer.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/recognizers/CForkRecognize.cpp
    src/model/recognizers/CForkRecognizer.cpp)
