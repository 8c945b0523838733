# The compressed geometry text of compact directions.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CompressedGeometry.cpp)
