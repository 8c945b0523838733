# The result tree, stops and recognition data.
target_sources(${ROVADEL_TARGET} PRIVATE
    RecognitionDataTest.cpp
    ResultTreeTest.cpp
    StopsTest.cpp)
