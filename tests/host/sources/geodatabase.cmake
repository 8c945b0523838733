# The geodatabase over GeoPackage files, and the host set. The direct rows of GeoPackage tables are
# private to the host's GDAL part: their test sees its sources and SQLite.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/host/src)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel_host_gdal SQLite::SQLite3)
target_sources(${ROVADEL_TARGET} PRIVATE
    geodatabase/GeodatabaseTest.cpp
    geodatabase/GeodatabaseWriteTest.cpp
    geodatabase/GpkgDirectLoadTest.cpp
    geodatabase/GpkgShapeWriteTest.cpp
    geodatabase/GpkgSnapshotTest.cpp
    geodatabase/GpkgWaitingRowsTest.cpp
    geodatabase/MemoryTableTest.cpp
    geodatabase/SetTest.cpp
    geodatabase/SnapshotFileTest.cpp
    geodatabase/SqliteKeywordsTest.cpp
    geodatabase/SqlitePagesTest.cpp
    geodatabase/WhereClauseTest.cpp)
