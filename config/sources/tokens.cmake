# The tokens section.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/tokens/CDirTokensReader.cpp
    src/tokens/RoadClassFromName.cpp)
