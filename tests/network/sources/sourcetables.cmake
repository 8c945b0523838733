# The network's source tables, the map scale and the source convertor, over ASCII-map networks.
target_sources(${ROVADEL_TARGET} PRIVATE
    SourceConvertorTest.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE
    SourceTablesTest.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE
    DirTablesTest.cpp)
