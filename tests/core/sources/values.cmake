# Typed values and visitors, value maps and identifier caches, XML DOM access and the light XML
# tree.
target_sources(${ROVADEL_TARGET} PRIVATE
    CodeIdentityTest.cpp
    DirgenDataErrorTest.cpp
    DirgenXmlErrorTest.cpp
    TypedValuesTest.cpp
    ValueMapsTest.cpp
    XmlDomTest.cpp
    XmlTreeImageTest.cpp
    XmlTreeTest.cpp)
# The tree image's layout is private to core.
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/core/src")
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_XML_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/../data/core/xml"
    ROVADEL_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
