# Distance and duration formats over stand-in Formatting sections.
target_sources(${ROVADEL_TARGET} PRIVATE
    MeasureFormatsTest.cpp)
