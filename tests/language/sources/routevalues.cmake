# The tokens of lengths, stops, items, signposts and enter points, over stand-in configuration
# nodes, facts, data sources and a stand-in directions network.
target_sources(${ROVADEL_TARGET} PRIVATE
    DistanceStopTokensTest.cpp
    SignpostTokensTest.cpp
    TokenTablesTest.cpp)
