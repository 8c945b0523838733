# The network's source tables, the map scale that measures distances in miles, and the source
# convertor of route elements.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/sourcetables/CRVNetworkSourceConvertor.cpp
    src/sourcetables/MapScale.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE
    src/sourcetables/CRVDirTable.cpp
    src/sourcetables/CRVDirTables.cpp
    src/sourcetables/CRVRandomAccessDirTable.cpp
    src/sourcetables/SourceTableSupport.cpp)
