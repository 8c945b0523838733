# Benchmarks of the engine: the output tables' rows through their buffers beside a plain OGR insert
# of the same values (GDAL linked for that insert and for clearing the /vsimem/ files).
target_sources(${ROVADEL_TARGET} PRIVATE engine/OutputClassesBench.cpp engine/OutputTablesBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::engine GDAL::GDAL)
# The engine's reading of the West Oakland demo solve beside the agents' route input of it (the
# sample's path is defined by the host fragment for the whole benchmark program).
target_sources(${ROVADEL_TARGET} PRIVATE engine/SolveReadingBench.cpp)
# The direction features of a staircase route on the city grid (bench/host/GridNetwork.h, listed
# by the host fragment) beside a plain OGR insert of the same rows.
target_sources(${ROVADEL_TARGET} PRIVATE engine/DirectionFeaturesBench.cpp)
# Both JSON feature sets of the same staircase route, 50 and 100 items.
target_sources(${ROVADEL_TARGET} PRIVATE engine/DirectionsJsonBench.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/bench/host")
# The engine's Generate with points, lines and both JSON sets beside Generate with no output, on
# routes of the West Oakland sample.
target_sources(${ROVADEL_TARGET} PRIVATE engine/EngineBench.cpp)
# The directions exporter on 10, 20 and 40 routes of 50 items beside a plain OGR read of the same
# rows (the parameter class is private to the engine).
target_sources(${ROVADEL_TARGET} PRIVATE engine/ExportBench.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/engine/src")
