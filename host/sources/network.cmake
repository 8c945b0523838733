# The network dataset over GeoPackage workspaces: topology, query, elements, adjacency searchers,
# attribute evaluation and directions settings.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/network/ForwardStar.cpp
    src/network/NetworkData.cpp
    src/network/NetworkDatasetObject.cpp
    src/network/NetworkElements.cpp
    src/network/NetworkModel.cpp
    src/network/NetworkSchema.cpp
    src/network/NetworkStore.cpp
    src/network/PackedValues.cpp)
