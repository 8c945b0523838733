# Per-thread locale service, text formatter and date values.
target_sources(${ROVADEL_TARGET} PRIVATE
    CMyDateTimeTest.cpp
    LocaleDataNumbersTest.cpp
    TextFormatTest.cpp
    ThreadLocaleTest.cpp)
