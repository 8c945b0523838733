# Locating and loading the installed configuration; styles read when first used.
target_sources(${ROVADEL_TARGET} PRIVATE ConfigLoadingTest.cpp ConfigStylesNoteTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::com)
