# The rovadel command line run as a user runs it: help, usage errors, an import and routes.
target_sources(${ROVADEL_TARGET} PRIVATE CommandLineScenarioTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_CLI="$<TARGET_FILE:rovadel_cli>"
    ROVADEL_CLI_ONE_IMAGE=$<BOOL:${ROVADEL_ONE_IMAGE_CLI}>
    ROVADEL_CLI_DATA="${CMAKE_CURRENT_LIST_DIR}/../../data/host")
add_dependencies(${ROVADEL_TARGET} rovadel_cli)
# Directions of the sample's routes: the golden texts of the demo route beside the tests.
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_SCENARIO_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/../golden")
# The program's allocator keeps the small blocks a route frees (tools/rovadel/SmallBlocks.h).
target_sources(${ROVADEL_TARGET} PRIVATE SmallBlocksTest.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/tools/rovadel")
