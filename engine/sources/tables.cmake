# The output tables: schema base, field descriptors and coded fields, row buffers and the
# load-only switch, and the three tables.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionClass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionClassField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionFeatureBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionLinesClass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionPointsClass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionsClass.cpp)
