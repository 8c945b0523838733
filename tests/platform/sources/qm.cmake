target_sources(${ROVADEL_TARGET} PRIVATE
    StreamTest.cpp
    StringTest.cpp
    UnitsTest.cpp
    XmlDomTest.cpp)
