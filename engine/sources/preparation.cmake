# The preparation of a run: the parameters checked, the per-network adapter, setups and generator,
# the run's spatial references and the attribute columns of its caches.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/EngineGeneratorSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/EnginePreparation.cpp)
