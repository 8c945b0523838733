# Typed values and visitors, value maps and identifier caches, XML DOM access.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirgenDataErrorTest.cpp
    DirgenXmlErrorTest.cpp
    TypedValuesTest.cpp
    ValueMapsTest.cpp
    XmlDomTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_XML_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/../data/core/xml")
