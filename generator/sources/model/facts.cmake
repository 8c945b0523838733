# Facts: the facts access, the occurrence caches, the configured and the built-in facts.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/facts/BuiltInFacts.cpp
    src/model/facts/CFactsAccessIm.cpp
    src/model/facts/SideCalculators.cpp)
