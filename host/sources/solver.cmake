# The route and closest-facility solvers, the solver context, the solve and traversal results, the
# cancel tracker and step progressor, the collector of a call's messages.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/solver/CancelTracker.cpp
    src/solver/MessageCollector.cpp
    src/solver/SolveInputs.cpp
    src/solver/SolveRun.cpp
    src/solver/SolverClassObject.cpp
    src/solver/SolverContextObject.cpp
    src/solver/SolverGraph.cpp
    src/solver/SolverObject.cpp
    src/solver/SolveResultValues.cpp
    src/solver/SolverSave.cpp
    src/solver/StrongPieces.cpp)
