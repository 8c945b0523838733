# Benchmarks of the network subsystem on the generated city grid (bench/host/GridNetwork.h, listed
# by the host fragment): the wrapped traversal result of a solve, and reading a route's edges
# through the source tables; the valencies and azimuths of a route's elements.
target_sources(${ROVADEL_TARGET} PRIVATE
    network/NetworkAttributesBench.cpp
    network/ResultWrapBench.cpp
    network/SourceTablesBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::network)
