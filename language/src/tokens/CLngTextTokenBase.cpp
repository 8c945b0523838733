#include "tokens/CLngTextTokenBase.h"

#include <utility>

CLngTextTokenBase::CLngTextTokenBase(CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_cache(std::move(cache))
{
}

CLngTextTokenBase::~CLngTextTokenBase() = default;

void CLngTextTokenBase::Generate(const CLngGenerationContext* context,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    const char16_t* text = nullptr;
    if (GetText(context, text) && text != nullptr && text[0] != 0)
        MakeTextTokenResult(text, result);
    else
        m_cache->GetEmptyResult(result);
}
