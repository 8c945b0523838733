# The fork-side decision over a listed junction.
target_sources(${ROVADEL_TARGET} PRIVATE
    ForkSideTest.cpp)
