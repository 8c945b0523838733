# The result objects as clients read them: the events' JSON parsed by Python.
target_sources(${ROVADEL_TARGET} PRIVATE ResultJsonScenarioTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
