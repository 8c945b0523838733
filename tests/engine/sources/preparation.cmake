# The preparation of a run on ASCII-map solves, with the installed configuration and the
# network's initialized data registered (and counted) by the test.
target_sources(${ROVADEL_TARGET} PRIVATE
    EnginePreparationTest.cpp)
