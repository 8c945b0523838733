# The geodatabase: the host faces of tables (Table*.cpp) over two storages, GeoPackage files
# (GDAL; Gpkg*.cpp, in the GDAL part: host/CMakeLists.txt) and memory (Memory*.cpp), and the
# GeoPackage read into memory (GpkgSnapshot.cpp; its tables' rows straight from the file's pages,
# SqlitePages.cpp, what the pages do not answer through SQLite, in the host's SQLite part:
# host/CMakeLists.txt).
target_sources(${ROVADEL_TARGET} PRIVATE
    src/geodatabase/ClassSchema.cpp
    src/geodatabase/FieldObjects.cpp
    src/geodatabase/FilterParts.cpp
    src/geodatabase/GdbSupport.cpp
    src/geodatabase/GeoPackage.cpp
    src/geodatabase/GpkgSnapshot.cpp
    src/geodatabase/GpkgSnapshotFile.cpp
    src/geodatabase/HelperObjects.cpp
    src/geodatabase/MemoryTable.cpp
    src/geodatabase/MemoryWorkspace.cpp
    src/geodatabase/References.cpp
    src/geodatabase/SetObject.cpp
    src/geodatabase/SqliteKeywords.cpp
    src/geodatabase/SqlitePages.cpp
    src/geodatabase/StoredNumbers.cpp
    src/geodatabase/TableCursor.cpp
    src/geodatabase/TableFace.cpp
    src/geodatabase/TableRow.cpp
    src/geodatabase/WhereClause.cpp
    src/geodatabase/WorkspaceFace.cpp)
