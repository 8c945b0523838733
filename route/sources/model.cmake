# The route model: routes, paths and path elements, and the evaluator base.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CAttributeEvalBase.cpp
    src/CPathElementIm.cpp
    src/CPathIm.cpp
    src/CRouteIm.cpp)
