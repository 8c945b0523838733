# Conflict resolution over hand-built results and parsed Conflict rules.
target_sources(${ROVADEL_TARGET} PRIVATE
    ConflictResolverTest.cpp)
