# The output tables: schemas, coded-value domains, binding, row buffers and the files as GDAL and
# ogrinfo read them.
target_sources(${ROVADEL_TARGET} PRIVATE
    FeatureBufferTest.cpp
    OgrInfoTest.cpp
    OutputTablesTest.cpp)
