# Typed values and visitors, value maps and identifier caches, XML DOM access and the light XML
# tree.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CAttFieldImpl.cpp
    src/CDFieldType.cpp
    src/CDOMErrorReporter.cpp
    src/CIdentifiersCache.cpp
    src/CMyURLStrExImpl.cpp
    src/CRDType2CString.cpp
    src/CRDType2TSTR.cpp
    src/CRDataTypeImpl.cpp
    src/CRawDomXmlParserImpl.cpp
    src/CStringCache.cpp
    src/CStringVisitor.cpp
    src/CVoidHndlVImp.cpp
    src/XercesFileRead.cpp
    src/XercesPlatform.cpp
    src/XmlDom.cpp
    src/XmlPlainScan.cpp
    src/XmlTree.cpp
    src/dirgen_data_error.cpp
    src/dirgen_xml_error.cpp)
