# The generic object array.
target_sources(${ROVADEL_TARGET} PRIVATE
    array/ObjectArrayTest.cpp)
