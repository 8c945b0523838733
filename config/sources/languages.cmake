# The language resources, the generation locale and the road-name field setup.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/languages/CDirLanguageReader.cpp
    src/languages/CMultipleFileLocalizationAccess.cpp
    src/locale/CDirLocaleIm.cpp
    src/locale/CNamesSetupIm.cpp)
