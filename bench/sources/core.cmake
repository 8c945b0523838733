# Benchmarks of the core layer: strings, hash tables and the text formatter.
target_sources(${ROVADEL_TARGET} PRIVATE
    core/StringBench.cpp
    core/HashTableBench.cpp
    core/TextFormatBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::core)
