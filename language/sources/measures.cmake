# Measure formats: the units table, the distance and duration formats and their parts.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/measures/CMeasureFormaterFactory.cpp
    src/measures/CMeasureFormatTokens.cpp
    src/measures/MeasureUnits.cpp)
