# Persistence: stream forms of the arrays and geometry, the XML writer and reader, JSON.
target_sources(${ROVADEL_TARGET} PRIVATE
    serialization/JsonTest.cpp
    serialization/StreamFormsTest.cpp
    serialization/XmlSerializationTest.cpp)
