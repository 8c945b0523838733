# Compact directions of the West Oakland demo route through the command line, their geometry
# checked against the network's streets read through GDAL.
target_sources(${ROVADEL_TARGET} PRIVATE CompactDirectionsScenarioTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE GDAL::GDAL)
