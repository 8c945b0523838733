# Landmarks: the route's landmark index read from the flag-0 landmark tables, its builder with the
# edge index, enumerators and record evaluators, and the seven LANDMARK_* value sources.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/attributes/CLandmarksCache.cpp
    src/attributes/CLandmarksCacheBuilder.cpp
    src/attributes/LandmarkAttributes.cpp)
