target_sources(${ROVADEL_TARGET} PRIVATE
    StringTest.cpp
    UnitsTest.cpp)
