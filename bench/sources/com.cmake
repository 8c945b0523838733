# Benchmarks of the result objects: the arrays' stream forms beside the host's string array; a
# route's street directions saved, loaded, written and read as XML beside a copy of their bytes;
# the directions document of a container beside the DOM's text of a built one (which is reached
# through the library's own header).
target_sources(${ROVADEL_TARGET} PRIVATE com/ResultArraysBench.cpp com/StreetDirectionsBench.cpp
    com/DirectionsDocumentBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/com/src")
# The compressed geometry of every street of the West Oakland sample beside a plain read of the
# same vertices; the sample is read with the test support's header-only reader (the sample's path
# is defined by the host fragment for the whole benchmark program).
target_sources(${ROVADEL_TARGET} PRIVATE com/CompressedGeometryBench.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::host)
