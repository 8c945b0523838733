target_sources(${ROVADEL_TARGET} PRIVATE
    CrtTest.cpp
    NlsTest.cpp
    FileFindTest.cpp
    ModuleTest.cpp
    RegistryTest.cpp
    SystemTest.cpp)
