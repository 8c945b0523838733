# Signposts: the recognizer of the signpost passed at the end of a route element.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/attributes/CSignpostRecognize.cpp)
