target_sources(${ROVADEL_TARGET} PRIVATE
    GuidTest.cpp)
