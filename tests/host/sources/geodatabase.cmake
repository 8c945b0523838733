# The geodatabase over GeoPackage files.
target_sources(${ROVADEL_TARGET} PRIVATE
    geodatabase/GeodatabaseTest.cpp
    geodatabase/GeodatabaseWriteTest.cpp
    geodatabase/MemoryTableTest.cpp
    geodatabase/WhereClauseTest.cpp)
