# A route over an ASCII map as the generator sees it: the map's network through a configured
# directions network and a path along letters; the facts and recognizers of a style run over it.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::config rovadel::network rovadel::network_adapter rovadel::route
    rovadel::host rovadel::generator_model rovadel::agents)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../generator/MapRoute.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../generator/RecognitionHarness.cpp)
