# The route model: routes, paths, path elements and positions; the mapped path browser; the
# evaluator base and caching templates; paths built from a host solve.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/host)
target_sources(${ROVADEL_TARGET} PRIVATE
    EvaluatorTemplatesTest.cpp
    MappedPathBrowserTest.cpp
    PathFromSolveTest.cpp
    RouteMeasuresTest.cpp
    RouteModelTest.cpp)
# The element evaluators of the route model and the turn-geometry helpers.
target_sources(${ROVADEL_TARGET} PRIVATE
    ElementEvaluatorsTest.cpp
    TurnGeometryTest.cpp)
