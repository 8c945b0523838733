# Tokens of the maneuver's place: sector and select tokens, the junction tokens (cross names, exit
# number), the landmark tokens and the origin-changing tokens, with what they share in reading
# the item being written.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/tokens/CJunctionTokens.cpp
    src/tokens/CLandmarkTokens.cpp
    src/tokens/COriginPositionToken.cpp
    src/tokens/CSectorTokens.cpp
    src/tokens/CSelectTokens.cpp
    src/tokens/TokenItemAccess.cpp)
