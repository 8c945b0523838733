# Language resources and the language list of a configuration folder.
target_sources(${ROVADEL_TARGET} PRIVATE ConfigLanguagesTest.cpp)
