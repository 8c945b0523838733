# The engine's parameters: accessors, lookup and the defaults filled from ASCII-map solver contexts
# with stand-in agents (the class is private to the engine; the shipped configuration gives the
# default style).
target_sources(${ROVADEL_TARGET} PRIVATE
    EngineParamsTest.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/engine/src")
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_INSTALLED_DATA="${PROJECT_SOURCE_DIR}/data")
