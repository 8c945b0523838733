# Landmarks: the landmark browser over landmark tables, the recognizers of table and attribute
# landmarks, and the landmark stage that runs them over a route's items.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/landmarks/CLandmarkBrowser.cpp
    src/landmarks/CLandmarksRouteRecognizerImpl.cpp
    src/landmarks/IndexLandmarkRecognizers.cpp
    src/landmarks/LandmarkItems.cpp
    src/landmarks/TableLandmarkRecognizers.cpp)
