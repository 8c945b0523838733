# The wrapped traversal result, its matchers, the restriction list and the per-solve caches, over
# host solves on ASCII maps and element tables built by hand. The solve tests share the host
# solver suite's fixture (tests/host/solver/SolverTestSupport.h).
target_sources(${ROVADEL_TARGET} PRIVATE
    CachePushesTest.cpp
    CachesTest.cpp
    ResultWrapSolveTest.cpp
    ResultWrapTablesTest.cpp)
