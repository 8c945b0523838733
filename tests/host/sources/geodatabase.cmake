# The geodatabase over GeoPackage files, and the host set.
target_sources(${ROVADEL_TARGET} PRIVATE
    geodatabase/GeodatabaseTest.cpp
    geodatabase/GeodatabaseWriteTest.cpp
    geodatabase/GpkgDirectLoadTest.cpp
    geodatabase/GpkgShapeWriteTest.cpp
    geodatabase/GpkgSnapshotTest.cpp
    geodatabase/MemoryTableTest.cpp
    geodatabase/SetTest.cpp
    geodatabase/WhereClauseTest.cpp)
