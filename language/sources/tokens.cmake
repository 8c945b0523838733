# Token results, the shared empty result and its helpers, and the structural and built-in tokens
# that only rearrange what their arguments produce.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/tokens/CLngBuiltinTokens.cpp
    src/tokens/CLngStructuralTokens.cpp
    src/tokens/CLngTextTokenBase.cpp
    src/tokens/CLngTokenResultCache.cpp
    src/tokens/CLngTokenResults.cpp)
