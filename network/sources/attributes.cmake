# Directions attribute descriptions and the attribute collection.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CNetworkAttributeColl.cpp
    src/CNetworkAttributeIm.cpp)
