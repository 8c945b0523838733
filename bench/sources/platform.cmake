# Benchmarks of the platform layer.
target_sources(${ROVADEL_TARGET} PRIVATE platform/VariantBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::platform)
