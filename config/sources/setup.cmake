# The directions setup of a network dataset, its builder and the initialized-data class.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/setup/CDirSetupIm.cpp
    src/setup/CDirShieldDescIm.cpp
    src/setup/CDirSourceSetupIm.cpp
    src/setup/CLandmarkSourceIm.cpp
    src/setup/CLandmarksSetupIm.cpp
    src/setup/CRoadSplitsIm.cpp
    src/setup/CSignPostsIm.cpp
    src/setup/DirectionsSetupBuilder.cpp
    src/setup/RVDirectionsEngineInitializedData.cpp)
