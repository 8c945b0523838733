# Sector and select tokens, the junction, landmark and origin tokens, over stand-in definitions, a
# stand-in directions network and hand-placed route items.
target_sources(${ROVADEL_TARGET} PRIVATE
    JunctionTokensTest.cpp
    SectorSelectTokensTest.cpp)
