# The network's source tables, the map scale that measures distances in miles, and the source
# convertor of route elements.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/sourcetables/CRVNetworkSourceConvertor.cpp
    src/sourcetables/MapScale.cpp)
