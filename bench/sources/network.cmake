# Benchmarks of the network subsystem on the generated city grid (bench/host/GridNetwork.h, listed
# by the host fragment): the wrapped traversal result of a solve, and reading a route's edges
# through the source tables; the valencies and azimuths of a route's elements.
target_sources(${ROVADEL_TARGET} PRIVATE
    network/NetworkAttributesBench.cpp
    network/ResultWrapBench.cpp
    network/SourceTablesBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::network)
# SetRoute and every attribute of every element through the directions network, with the
# installed configuration and the initialized data's setup.
target_sources(${ROVADEL_TARGET} PRIVATE network/DirNetworkBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::network_adapter rovadel::config)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_INSTALLED_DATA="${PROJECT_SOURCE_DIR}/data")
