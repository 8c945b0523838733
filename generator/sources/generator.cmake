# The generator object: settings, locale and style selection, change flags.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/pipeline/CDirGeneratorIm.cpp)
