# The parameters of a run, with their defaults from a solver context.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineParamsFill.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionsEngineParams.cpp)
