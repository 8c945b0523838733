# Generated strings and texts, generation data and the string generator.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/strings/CLngStringGeneratorIm.cpp
    src/strings/CLngStringIm.cpp
    src/strings/CLngTextIm.cpp)
