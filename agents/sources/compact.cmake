# Compact directions of a generated route: the output settings prepared once per preparation of
# the solve data, and the builders of a route's compact result objects.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/CompactOutputSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/CompactResultBuilding.cpp)
# Compact directions of a route solved by the route command, as text lines.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/CompactRouteDirections.cpp)
# The compact street-directions agent on the shell both agents share (plugged in with the street
# agent, agents/src/AgentClasses.cpp).
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVCompactStreetDirectionsAgent.cpp)
