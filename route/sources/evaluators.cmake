# The element evaluators that read only the route model (source type, UTC shift, azimuths, turn
# and curve angles, valencies) and the road-group and turn-geometry helpers.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/evaluators/CConcreetValencyAttrEvaluator.cpp
    src/evaluators/ElementEvaluators.cpp
    src/evaluators/TurnGeometry.cpp)
