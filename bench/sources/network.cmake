# Benchmarks of the network subsystem: the wrapped traversal result of a solve on the generated
# city grid (bench/host/GridNetwork.h, listed by the host fragment).
target_sources(${ROVADEL_TARGET} PRIVATE
    network/ResultWrapBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::network)
