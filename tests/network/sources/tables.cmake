# The table layer: field values and record shapes, tables, records and cursors, data sources. The
# value cache, the conversion and the shape builder are private to the library, so the tests see
# its sources.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/network/src)
target_sources(${ROVADEL_TARGET} PRIVATE
    CreateObjectArrayTest.cpp
    DataSourcesTest.cpp
    FieldValuesTest.cpp
    RecordShapeTest.cpp
    TablesTest.cpp
    WhereClauseTest.cpp)
