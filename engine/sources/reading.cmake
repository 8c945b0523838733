# The state of a run and its reading of a solve through the agents' route and stop readers.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineRunState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineSolveReading.cpp)
