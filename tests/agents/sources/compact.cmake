# Compact directions on ASCII-map solves: the output settings and the compact objects of a
# generated route.
target_sources(${ROVADEL_TARGET} PRIVATE
    CompactAgentTest.cpp)
