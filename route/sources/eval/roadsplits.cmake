# Road splits: the road-splits table, the per-route cache and the ROAD_SPLIT_ID value source; the
# row readers and the source class table that the table-reading evaluators share.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/attributes/CRoadSplitAttrEvaluator.cpp
    src/attributes/CRoadSplitsCache.cpp
    src/attributes/CRoadSplitsTableAccess.cpp
    src/attributes/RowValues.cpp
    src/attributes/SourceClassTable.cpp)
