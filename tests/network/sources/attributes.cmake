# Directions attribute descriptions and the attribute collection.
target_sources(${ROVADEL_TARGET} PRIVATE
    AttributeCollectionTest.cpp)
