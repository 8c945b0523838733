# The shipped configuration read as the generator reads it: parse errors, string ids in every
# language, texts compiled through each style's token factory, rules and recognizers built on a
# drawn network.
target_sources(${ROVADEL_TARGET} PRIVATE ConfigurationLintTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::generator_model rovadel::language)
# Golden routes: directions of the shipped styles over a drawn town, compared with the files under
# golden/ (ROVADEL_UPDATE_GOLDEN=1 writes them anew).
target_sources(${ROVADEL_TARGET} PRIVATE GoldenRoutesTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::generator)
