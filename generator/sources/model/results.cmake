# The directions result tree of one route and the stops a route visits.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/CDirectionsImpl.cpp
    src/model/CDirStopIm.cpp)
# Route items, their collections and their order.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/RouteItems.cpp)
