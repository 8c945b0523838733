# ICU's i18n library, loaded on first use.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/icu/I18nOnDemand.cpp)
