# The street-directions agent: the COM shell both agents share and its Execute road, the building
# of a route's street directions and the agent itself, plugged into the module's object map;
# the route command's directions through it.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionsAgentShell.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/StreetDirectionsBuilding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVStreetDirectionsAgent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/AgentClasses.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/StreetAgentDirections.cpp)
