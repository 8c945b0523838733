# Benchmarks of the result objects: the arrays' stream forms beside the host's string array.
target_sources(${ROVADEL_TARGET} PRIVATE com/ResultArraysBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
