# Per-thread locale service, text formatter and date values.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CMyDateTime.cpp
    src/CMyStringFormat.cpp
    src/LocaleCodePages.cpp
    src/TextFormat.cpp
    src/ThreadLocale.cpp
    src/ThreadNumberSymbols.cpp)
