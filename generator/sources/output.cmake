# The directions output builder: the geometry, maneuver information and texts of direction
# items.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/output/CDirOutput.cpp
    src/output/OutputGeometry.cpp
    src/output/OutputTexts.cpp)
