# The ASCII-map network builder.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::host)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../network/NetworkBuilder.cpp)
# SQL on a stored network, to damage it as a test or fuzz target needs.
target_link_libraries(${ROVADEL_TARGET} PRIVATE GDAL::GDAL)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../network/GeoPackageSql.cpp)
