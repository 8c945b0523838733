# The geodatabase over GeoPackage files.
target_sources(${ROVADEL_TARGET} PRIVATE
    geodatabase/GeodatabaseTest.cpp
    geodatabase/GeodatabaseWriteTest.cpp
    geodatabase/WhereClauseTest.cpp)
