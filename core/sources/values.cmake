# Typed values and visitors, value maps and identifier caches and the light XML tree (Xerces-C's
# reading of it is core's Xerces-C library, see core/CMakeLists.txt).
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CAttFieldImpl.cpp
    src/CDFieldType.cpp
    src/CIdentifiersCache.cpp
    src/CMyURLStrExImpl.cpp
    src/CRDType2CString.cpp
    src/CRDType2TSTR.cpp
    src/CRDataTypeImpl.cpp
    src/CStringCache.cpp
    src/CStringVisitor.cpp
    src/CVoidHndlVImp.cpp
    src/CodeIdentity.cpp
    src/XmlPlainScan.cpp
    src/XmlTree.cpp
    src/XmlTreeImage.cpp
    src/dirgen_data_error.cpp
    src/dirgen_xml_error.cpp)
