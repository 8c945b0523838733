# Token results, structural and built-in tokens, generated strings and texts.
target_sources(${ROVADEL_TARGET} PRIVATE
    GeneratedStringsTest.cpp
    StructuralTokensTest.cpp
    TokenResultsTest.cpp)
