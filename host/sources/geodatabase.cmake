# The geodatabase: the host faces of tables (Table*.cpp) over two storages, GeoPackage files
# (GDAL; Gpkg*.cpp) and memory (Memory*.cpp).
target_sources(${ROVADEL_TARGET} PRIVATE
    src/geodatabase/ClassSchema.cpp
    src/geodatabase/FieldObjects.cpp
    src/geodatabase/FilterParts.cpp
    src/geodatabase/GdbSupport.cpp
    src/geodatabase/GeoPackage.cpp
    src/geodatabase/GpkgFeatureDataset.cpp
    src/geodatabase/GpkgRow.cpp
    src/geodatabase/GpkgSnapshot.cpp
    src/geodatabase/GpkgTable.cpp
    src/geodatabase/GpkgTableRows.cpp
    src/geodatabase/GpkgTableSelect.cpp
    src/geodatabase/GpkgWorkspace.cpp
    src/geodatabase/HelperObjects.cpp
    src/geodatabase/MemoryTable.cpp
    src/geodatabase/MemoryWorkspace.cpp
    src/geodatabase/References.cpp
    src/geodatabase/SetObject.cpp
    src/geodatabase/StoredNumbers.cpp
    src/geodatabase/TableCursor.cpp
    src/geodatabase/TableFace.cpp
    src/geodatabase/TableRow.cpp
    src/geodatabase/WhereClause.cpp
    src/geodatabase/WorkspaceFace.cpp)
