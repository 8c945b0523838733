# The direction features of hand-made result trees over a host solve of an ASCII map.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionFeaturesTest.cpp)
