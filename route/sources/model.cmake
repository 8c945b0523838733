# The route model: routes, paths and path elements, the mapped path browser, the evaluator base
# and caching templates, and the measures along the route line.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CAttributeEvalBase.cpp
    src/CMappedPathBrowser.cpp
    src/CPathElementIm.cpp
    src/CPathIm.cpp
    src/CRouteIm.cpp
    src/RoundHalfAwayFromZero.cpp
    src/RouteMeasures.cpp)
