target_sources(${ROVADEL_TARGET} PRIVATE
    BoundaryTest.cpp
    BstrTest.cpp
    ClassRegistryTest.cpp
    ComponentCategoriesTest.cpp
    ErrorInfoTest.cpp
    GuidTest.cpp
    PlatformEnvironment.cpp
    SafeArrayTest.cpp
    VariantTest.cpp)
