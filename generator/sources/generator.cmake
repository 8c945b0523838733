# The generator object: settings, locale and style selection, change flags; the generation run.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/pipeline/CDirGeneratorIm.cpp
    src/pipeline/CDirSimpleBreaker.cpp
    src/pipeline/GeneratePipeline.cpp
    src/pipeline/RunReports.cpp)
