#include "tokens/CLngTextTokenBase.h"

#include "language/CLngGenerationContext.h"

#include <utility>

CLngTextTokenBase::CLngTextTokenBase(CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_cache(std::move(cache))
{
}

CLngTextTokenBase::~CLngTextTokenBase() = default;

void CLngTextTokenBase::Generate(const CLngGenerationContext* context,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    // A text reads the route and nothing changes it while a text is generated: what an enclosing
    // "IsEmpty" tested under the same context is what this says again.
    if (context != nullptr && context->tested != nullptr && context->tested->token == this &&
        SameGeneration(*context, *context->tested->context))
    {
        result = *context->tested->result;
        return;
    }
    const char16_t* text = nullptr;
    if (GetText(context, text) && text != nullptr && text[0] != 0)
        MakeTextTokenResult(text, result);
    else
        m_cache->GetEmptyResult(result);
}
