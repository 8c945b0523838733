# Directions attribute descriptions and the attribute collection.
target_sources(${ROVADEL_TARGET} PRIVATE
    AttributeCollectionTest.cpp)
# The network-provided attributes and the valency calculator over ASCII-map networks.
target_sources(${ROVADEL_TARGET} PRIVATE
    NetworkAttributesTest.cpp)
