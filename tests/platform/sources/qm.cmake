target_sources(${ROVADEL_TARGET} PRIVATE
    BStringTest.cpp
    StreamTest.cpp
    StringTest.cpp
    UnitsTest.cpp
    XmlDomTest.cpp)
