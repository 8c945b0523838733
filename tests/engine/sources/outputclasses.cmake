# The classes a run fills, created from parameters of ASCII-map solver contexts in GeoPackages
# (read back with GDAL and ogrinfo).
target_sources(${ROVADEL_TARGET} PRIVATE
    OutputClassesTest.cpp)
