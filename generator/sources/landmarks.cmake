# Landmarks: the landmark browser over landmark tables.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/landmarks/CLandmarkBrowser.cpp)
