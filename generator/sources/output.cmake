# The directions output builder: the directions of one route with the geometry, maneuver
# information and texts of its items.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/output/CDirOutput.cpp
    src/output/OutputFill.cpp
    src/output/OutputGeometry.cpp
    src/output/OutputTexts.cpp)
