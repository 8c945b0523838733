# The directions attributes factory.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/factory/BuildDirectionsAttributes.cpp)
