# The creation of the classes a run fills, stored in its parameters.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineOutputClasses.cpp)
