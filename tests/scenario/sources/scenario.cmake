# A small extract imported into a GeoPackage, the initialized data of librovadel.so bound to it,
# and a route solved on it.
target_sources(${ROVADEL_TARGET} PRIVATE ImportedNetworkScenarioTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_SCENARIO_OSM="${CMAKE_CURRENT_LIST_DIR}/../../data/host/small.osm"
    ROVADEL_INSTALLED_DATA="${PROJECT_SOURCE_DIR}/data"
    ROVADEL_SHARED_OBJECT="$<TARGET_FILE:rovadel>")
target_link_libraries(${ROVADEL_TARGET} PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(${ROVADEL_TARGET} rovadel)
