# The fork-side decision, the fork recognizer and the judge of the obvious way on.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/recognizers/CForkRecognize.cpp
    src/model/recognizers/CWayOnJudge.cpp
    src/model/recognizers/CForkRecognizer.cpp)
