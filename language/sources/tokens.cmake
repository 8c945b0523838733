# Token results, the shared empty result and its helpers, the structural and built-in tokens that
# only rearrange what their arguments produce, lookup tables, attribute references, and the origin
# settings of position-dependent tokens.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/tokens/CImpactParamsProvider.cpp
    src/tokens/CImpactPosCalc.cpp
    src/tokens/CLngBuiltinTokens.cpp
    src/tokens/CLngStructuralTokens.cpp
    src/tokens/CLngTextTokenBase.cpp
    src/tokens/CLngTokenAttribute.cpp
    src/tokens/CLngTokenLookupTable.cpp
    src/tokens/CLngTokenResultCache.cpp
    src/tokens/CLngTokenResults.cpp
    src/tokens/GetResourceToken.cpp)
