target_sources(${ROVADEL_TARGET} PRIVATE
    CrtTest.cpp
    NlsTest.cpp
    FileFindTest.cpp
    LocaleNumberSymbolsTest.cpp
    ModuleTest.cpp
    RegistryTest.cpp
    SystemTest.cpp)
