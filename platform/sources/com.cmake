# The COM runtime.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/com/Guid.cpp)
