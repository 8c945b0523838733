# The network-provided directions attributes: edge azimuths, road group, one-way flag, the values
# of the network's own attributes, the junction valency calculator and the collection built from
# them.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/provided/BuildNetworkAttributes.cpp
    src/provided/CRVValencyAttrEvaluator.cpp
    src/provided/NetworkEvaluators.cpp)
