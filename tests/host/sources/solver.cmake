# The solvers, the solver context and the traversal result.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(${ROVADEL_TARGET} PRIVATE
    solver/ClosestFacilityTest.cpp
    solver/RouteSolverTest.cpp
    solver/TraversalResultTest.cpp)
