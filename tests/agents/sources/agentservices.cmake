# What both agents and the engine call below their Execute: row and unit conversions.
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
target_sources(${ROVADEL_TARGET} PRIVATE
    RowValuesTest.cpp)
