# The COM server base.
target_sources(${ROVADEL_TARGET} PRIVATE
    DlopenTest.cpp
    NameTablesTest.cpp
    ObjectMapTest.cpp
    ReportErrorTest.cpp
    ResultElementTest.cpp
    UnknownTest.cpp)
