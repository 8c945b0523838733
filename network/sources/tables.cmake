# The table layer: field values and record shapes, tables, records and cursors, data sources and
# the creation of the host object array.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/BuildDirShape.cpp
    src/CCustomDataSourceImpl.cpp
    src/CDeferredAoDataSourceColl.cpp
    src/CreateObjectArray.cpp
    src/CRDataTypeCache.cpp
    src/CRVFeatureTable.cpp
    src/CRVRecBrowser.cpp
    src/CRVRecord.cpp
    src/CVariant2RDataType.cpp
    src/WhereClause.cpp)
