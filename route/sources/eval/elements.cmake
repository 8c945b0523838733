# The element evaluators that read the network's tables or the signposts: SHAPE, the part of the
# source feature an element covers, the values of its fields, and SIGN_ID.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/attributes/CFieldValueAttrEvaluator.cpp
    src/attributes/CManeuverAttrEvaluator.cpp
    src/attributes/CShapeAttrEvaluator.cpp)
