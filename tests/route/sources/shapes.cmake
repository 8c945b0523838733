# Shapes, shape getters and shape cutting.
target_sources(${ROVADEL_TARGET} PRIVATE
    ShapeCuttingTest.cpp
    ShapesTest.cpp)
