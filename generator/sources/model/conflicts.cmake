# Conflict resolution between overlapping recognition results.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/conflicts/CConflictResolver.cpp)
