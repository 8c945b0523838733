# The agent core (settings, XML form through the test support's settings object, network
# defaults), the preparation of a solve's data and its check, over ASCII-map solves with the
# installed configuration.
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com rovadel::config)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_INSTALLED_DATA="${PROJECT_SOURCE_DIR}/data")
target_sources(${ROVADEL_TARGET} PRIVATE
    AgentCoreTest.cpp
    SolveDataPreparationTest.cpp)
