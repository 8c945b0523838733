# Counted objects, the UTF-16 string, containers and buffer holders.
target_sources(${ROVADEL_TARGET} PRIVATE
    BitSetTest.cpp
    CMyStringTest.cpp
    ComIdentityTest.cpp
    ContainersTest.cpp
    CountedObjectsTest.cpp
    HashMapsTest.cpp
    HoldersTest.cpp)
