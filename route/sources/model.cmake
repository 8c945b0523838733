# The route model: routes, paths and path elements, the mapped path browser, and the evaluator
# base and caching templates.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CAttributeEvalBase.cpp
    src/CMappedPathBrowser.cpp
    src/CPathElementIm.cpp
    src/CPathIm.cpp
    src/CRouteIm.cpp
    src/RoundHalfAwayFromZero.cpp)
