#pragma once

// The number symbols of a thread's locale record (ThreadLocale.h) whose ICU number format is not
// opened yet: those its locale's data gives, which are the symbols that format opens with.
// Reading them needs no part of ICU's format library, so a thread that prints and reads its
// numbers with them never loads it.

#include "platform/win/LocaleNumberSymbols.h"

struct ThreadLocaleRecord;

// The symbols of the record's locale; null when its numbers are not written in decimal digits
// (they are then left to ICU's format). Valid until the calling thread asks for those of another
// locale.
const rovadel::win::LocaleNumberSymbols* LocaleDataNumberSymbols(const ThreadLocaleRecord& record);
