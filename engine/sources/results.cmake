# The result objects of generated routes for the parameters' street-directions and
# compact-directions containers, built by the agents' builders with the run's settings.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineCompactResults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineStreetDirections.cpp)
