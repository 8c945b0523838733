#pragma once

// CLngGenerationContext: the record every token receives when it generates and passes to the
// tokens below it. It lives on the stack of whoever builds it, for one Generate call.

#include "language/SOriginSetting.h"

class CLngTokenStringReaderI;

struct CLngGenerationContext
{
    // The caller's record of the item being written, handed on unchanged.
    void* callerData = nullptr;
    // The value a measure format formats (miles or seconds); null outside a measure format.
    const double* measureValue = nullptr;
    // The strings the "String" token reads; null outside a token that expands its own text.
    CLngTokenStringReaderI* stringReader = nullptr;
    // Which path element position-dependent tokens speak of.
    SOriginSetting originSetting = kNoOriginSetting;
    // Copied with the origin settings, never set otherwise.
    double reserved = 0.0;
};

// The context a string generator starts from: the caller data and nothing else.
inline CLngGenerationContext MakeStartingGenerationContext(void* callerData) noexcept
{
    CLngGenerationContext context;
    context.callerData = callerData;
    return context;
}
