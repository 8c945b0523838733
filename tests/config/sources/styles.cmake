# Whole-file reading, the styles level and the section readers of "directions.xml".
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../../config/src
    ${CMAKE_CURRENT_SOURCE_DIR})
target_sources(${ROVADEL_TARGET} PRIVATE
    ConfigStylesReaderTest.cpp
    ParsedConfig.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE ConfigInstructionsReaderTest.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE ConfigFormattingReaderTest.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE ConfigNetworkReaderTest.cpp)
