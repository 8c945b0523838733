# Shapes, shape getters and shape cutting.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CDirPointShapeIm.cpp
    src/CDirShapeIm.cpp
    src/CStShpF64Im.cpp
    src/ShapeCutting.cpp
    src/ShapeGetters.cpp)
