# Benchmarks of the route model and the element index of the directions network.
target_sources(${ROVADEL_TARGET} PRIVATE
    route/ElementIndexBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::route rovadel::network)
