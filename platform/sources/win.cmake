# Windows stand-ins.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/win/Crt.cpp
    src/win/FileFind.cpp
    src/win/LocaleNumberSymbols.cpp
    src/win/Module.cpp
    src/win/Nls.cpp
    src/win/Registry.cpp
    src/win/Sync.cpp
    src/win/System.cpp)
