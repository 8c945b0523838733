# Direction Points and Direction Lines of the West Oakland sample through rovadel route --output
# and --json (read with ogrinfo, GDAL and nlohmann's JSON parser) and through the engine with
# measured route geometry.
target_sources(${ROVADEL_TARGET} PRIVATE DirectionFeaturesScenarioTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::engine GDAL::GDAL)
