# Persistence: the string and integer arrays, the stream and XML forms of geometry, the XML writer
# and reader (its Xerces-C parse is the host's Xerces-C library, see host/CMakeLists.txt), the JSON
# writer, reader and converter, the creatable property set.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/array/ValueArrays.cpp
    src/geometry/GeometryPersistence.cpp
    src/serialization/JsonConverter.cpp
    src/serialization/JsonReader.cpp
    src/serialization/JsonWriter.cpp
    src/serialization/SerializationClasses.cpp
    src/serialization/ValueText.cpp
    src/serialization/XmlReader.cpp
    src/serialization/XmlWriter.cpp)
