# Configuration model, parser frame and section readers; the readers are private to the library,
# so the suite sees its sources folder.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../../config/src
    ${CMAKE_CURRENT_SOURCE_DIR})
target_sources(${ROVADEL_TARGET} PRIVATE
    ConfigModelTest.cpp
    ConfigParserFrameTest.cpp
    ConfigStyleBuilderTest.cpp
    ConfigTokensReaderTest.cpp
    LoadedStyle.cpp)
# Numeric settings that must be finite, and out of memory while reading (with fault injection).
target_sources(${ROVADEL_TARGET} PRIVATE ConfigNumericSettingsTest.cpp FailingAllocation.cpp)
