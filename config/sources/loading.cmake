# Locating and loading the installed configuration.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/loading/CDirConfigFileReader.cpp
    src/loading/DirectionsConfigFiles.cpp)
