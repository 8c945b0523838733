#include "core/ThreadNumberSymbols.h"

#include "core/ThreadLocale.h"

#include <cstring>

const rovadel::win::LocaleNumberSymbols* LocaleDataNumberSymbols(const ThreadLocaleRecord& record)
{
    // A thread prints in one locale at a time: the last one read is kept.
    struct Kept
    {
        char locale[kLocaleNameChars] = {};
        bool read = false;
        bool found = false;
        rovadel::win::LocaleNumberSymbols symbols;
    };
    thread_local Kept kept;
    if (!kept.read || std::strcmp(kept.locale, record.localeName) != 0)
    {
        std::memcpy(kept.locale, record.localeName, sizeof kept.locale);
        kept.found = rovadel::win::ReadLocaleNumberSymbols(record.localeName, kept.symbols);
        kept.read = true;
    }
    return kept.found ? &kept.symbols : nullptr;
}
