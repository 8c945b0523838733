# Benchmarks of the language layer: parsing templates and generating token trees.
target_sources(${ROVADEL_TARGET} PRIVATE language/LanguageBench.cpp)
# Measure formats over the test support's stand-in configuration nodes.
target_sources(${ROVADEL_TARGET} PRIVATE language/MeasureFormatBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::language)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/language/src"
    "${PROJECT_SOURCE_DIR}/tests")
