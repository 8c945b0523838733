# The solvers, the solver context, the traversal result and the message collector. The stop-index
# test reaches the solver's graph in the host's own sources.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..
    "${PROJECT_SOURCE_DIR}/host/src")
target_sources(${ROVADEL_TARGET} PRIVATE
    solver/BoundedSearchTest.cpp
    solver/ClosestFacilityTest.cpp
    solver/LabelHeapTest.cpp
    solver/MessageCollectorTest.cpp
    solver/RouteSolverTest.cpp
    solver/SolverGraphReadingTest.cpp
    solver/SolverStorageTest.cpp
    solver/StopIndexTest.cpp
    solver/StopLocationTest.cpp
    solver/TraversalResultTest.cpp)
