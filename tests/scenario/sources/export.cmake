# The Directions class of West Oakland solves through the library's engine and exporter, read back
# with GDAL and nlohmann's JSON parser and looked at with ogrinfo.
find_package(nlohmann_json 3 REQUIRED)
target_sources(${ROVADEL_TARGET} PRIVATE DirectionsExportScenarioTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::engine GDAL::GDAL nlohmann_json::nlohmann_json)
