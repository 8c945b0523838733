# The scenario runner and the tables of scenarios, one file per kind of place.
target_sources(${ROVADEL_TARGET} PRIVATE
    GuidanceScenario.cpp
    GuidanceScenarioTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_INSTALLED_DATA="${PROJECT_SOURCE_DIR}/data")
