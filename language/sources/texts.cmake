# Direction text generators: compiled texts and strings looked up by text and resource keys.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/texts/CDirTextGenerators.cpp)
