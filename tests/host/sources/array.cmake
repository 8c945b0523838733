# The generic object array, and the small vector the host's arrays keep their elements in.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/host/src)
target_sources(${ROVADEL_TARGET} PRIVATE
    array/InlineVectorTest.cpp
    array/ObjectArrayTest.cpp)
