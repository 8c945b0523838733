# The network dataset: query, adjacency, attribute values, directions settings, storage.
target_sources(${ROVADEL_TARGET} PRIVATE
    network/NetworkQueryTest.cpp
    network/NetworkStoreTest.cpp
    network/HostileNetworkTest.cpp)
