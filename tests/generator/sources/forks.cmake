# The fork-side decision over a listed junction; the fork recognizer over listed occurrences (its
# class is private to the library, so the suite sees the sources folder).
target_include_directories(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/../../generator/src)
target_sources(${ROVADEL_TARGET} PRIVATE
    ForkMapTest.cpp
    ForkRecognizerTest.cpp
    ForkSideTest.cpp)
