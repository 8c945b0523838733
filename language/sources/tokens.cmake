# Token results, the shared empty result and its helpers, the structural and built-in tokens that
# only rearrange what their arguments produce, lookup tables, attribute references, and the origin
# settings of position-dependent tokens; the tokens of lengths, stops, items, signposts and enter
# points, and the record-field text of tables.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/tokens/CDistanceTokens.cpp
    src/tokens/CEnterPointToken.cpp
    src/tokens/CImpactParamsProvider.cpp
    src/tokens/CImpactPosCalc.cpp
    src/tokens/CLngBuiltinTokens.cpp
    src/tokens/CLngStructuralTokens.cpp
    src/tokens/CLngTextTokenBase.cpp
    src/tokens/CLngTokenAttribute.cpp
    src/tokens/CLngTokenLookupTable.cpp
    src/tokens/CLngTokenResultCache.cpp
    src/tokens/CLngTokenResults.cpp
    src/tokens/CSignpostTokens.cpp
    src/tokens/CStopItemTokens.cpp
    src/tokens/CTableLabelFormatter.cpp
    src/tokens/GetResourceToken.cpp
    src/tokens/OutputRecordAccess.cpp)
