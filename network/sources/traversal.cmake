# The wrapped traversal result of a solve, its field matchers, the restriction list and the
# per-solve caches of attribute values.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/traversal/CRVJunctionsCache.cpp
    src/traversal/CRVNetworkFieldMatchers.cpp
    src/traversal/CRVPathCache.cpp
    src/traversal/CRVResultWrap.cpp
    src/traversal/CRVTurnsCache.cpp
    src/traversal/CacheValuePushes.cpp
    src/traversal/ReadIntegerFieldValue.cpp
    src/traversal/SRestrictionAttributeList.cpp)
