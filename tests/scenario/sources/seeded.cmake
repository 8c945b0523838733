# Seeded random routes on the Monaco and Andorra extracts, located and solved by car and on foot
# and checked against a shortest-path search of the test's own.
target_sources(${ROVADEL_TARGET} PRIVATE SeededPairsScenarioTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_SCENARIO_DATA="${CMAKE_CURRENT_LIST_DIR}/../../data/host")
