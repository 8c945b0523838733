# Direction text generators over a stand-in Group.
target_sources(${ROVADEL_TARGET} PRIVATE
    TextGeneratorsTest.cpp)
