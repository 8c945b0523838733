# The directions network over a host network dataset: construction, per-solve binding, the value
# requests and the topology queries.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/adapter/CRVDirNetwork.cpp
    src/adapter/CRVDirNetworkTopology.cpp)
