# The direction features writer: point rows of items and events, line rows of the stretches the
# items cover, over the bound output tables.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionFeatures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionFeaturesWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionLineFeatures.cpp)
