# Per-thread locale service, text formatter and date values.
target_sources(${ROVADEL_TARGET} PRIVATE
    CMyDateTimeTest.cpp
    TextFormatTest.cpp
    ThreadLocaleTest.cpp)
