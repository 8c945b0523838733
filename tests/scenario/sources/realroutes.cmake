# Seeded routes on the Monaco and Andorra extracts with their traversal tables and directions,
# compared with the files under golden/ (ROVADEL_UPDATE_GOLDEN=1 writes them anew).
target_sources(${ROVADEL_TARGET} PRIVATE RealRoutesScenarioTest.cpp)
