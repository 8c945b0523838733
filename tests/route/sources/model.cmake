# The route model: routes, paths, path elements and positions; the evaluator base.
target_sources(${ROVADEL_TARGET} PRIVATE
    RouteModelTest.cpp)
