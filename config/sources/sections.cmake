# The section readers of "directions.xml": styles, facts and recognition; conflicts and
# instructions; formatting; network; landmarks.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/formatting/CDirFormattingReader.cpp
    src/instructions/CDirInstructionsReader.cpp
    src/landmarks/CDirLandmarksReader.cpp
    src/network/CDirConfigNetworkIm.cpp
    src/network/CDirNetworkReader.cpp
    src/styles/CDirStylesReader.cpp)
