# The street-directions agent over ASCII-map solves (Execute, settings, error information, stream
# form, the directions document of a run against its golden) and the building of street directions from result trees made in code.
target_sources(${ROVADEL_TARGET} PRIVATE
    StreetDirectionsAgentTest.cpp
    StreetDirectionsBuildingTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_STREET_AGENT_GOLDEN="${PROJECT_SOURCE_DIR}/tests/scenario/golden/street-agent.xml")
