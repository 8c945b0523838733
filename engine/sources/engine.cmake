# The public class of the engine: its configuration, per-network entries and style and language
# lists, the parameters it hands out, the classes it creates and a run of Generate.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineGenerate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionsEngine.cpp)
# The route command's files: the direction classes in a GeoPackage and the JSON document.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/RouteOutputs.cpp)
