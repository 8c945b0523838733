# The preparation of a solve's data by the agent core across the West Oakland sample, with the
# network adapter built and kept, beside the route input alone (the sample's and the installation
# folder's paths are defined by the host and network fragments for the whole benchmark program).
target_sources(${ROVADEL_TARGET} PRIVATE agents/PreparationBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::agents)
# The compact directions of the West Oakland demo route beside its street directions.
target_sources(${ROVADEL_TARGET} PRIVATE agents/CompactAgentBench.cpp)
# The building of the West Oakland demo route's street directions from its result tree, beside
# the route's Generate in the same iterations.
target_sources(${ROVADEL_TARGET} PRIVATE agents/StreetAgentBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
