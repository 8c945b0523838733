# The token factory, lookup tables, attribute references and origins, over stand-in configuration
# nodes and a stand-in directions network.
target_sources(${ROVADEL_TARGET} PRIVATE
    RouteReadingTokensTest.cpp
    TokenFactoryTest.cpp)
