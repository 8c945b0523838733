# Locating and loading the installed configuration.
target_sources(${ROVADEL_TARGET} PRIVATE ConfigLoadingTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
