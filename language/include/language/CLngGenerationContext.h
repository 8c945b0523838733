#pragma once

// CLngGenerationContext: the record every token receives when it generates and passes to the
// tokens below it. It lives on the stack of whoever builds it, for one Generate call.

#include "language/SOriginSetting.h"

class CLngTokenI;
class CLngTokenResultI;
class CLngTokenStringReaderI;
template <class T> class CMyUnkPtr;
struct SLngTestedText;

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
    // The text token an enclosing "IsEmpty" tested, with what it gave; null elsewhere.
    const SLngTestedText* tested = nullptr;
};

// What "IsEmpty" tested: a token that emits at most one text, the context it was generated in and
// its result. The branch chosen says the same token under the same context with that result.
struct SLngTestedText
{
    const CLngTokenI* token = nullptr;
    const CLngGenerationContext* context = nullptr;
    const CMyUnkPtr<CLngTokenResultI>* result = nullptr;
};

// Whether a and b name the same item, value, strings and origin (what they were tested with
// aside).
inline bool SameGeneration(const CLngGenerationContext& a, const CLngGenerationContext& b) noexcept
{
    return a.callerData == b.callerData && a.measureValue == b.measureValue &&
           a.stringReader == b.stringReader && a.originSetting == b.originSetting &&
           a.reserved == b.reserved;
}

// The context a string generator starts from: the caller data and nothing else.
inline CLngGenerationContext MakeStartingGenerationContext(void* callerData) noexcept
{
    CLngGenerationContext context;
    context.callerData = callerData;
    return context;
}
