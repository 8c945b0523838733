#include "names/CRoadNameStaticImpl.h"

#include "names/CNamesCache.h"
#include "route/CNameGenI.h"

#include <cassert>
#include <string>

namespace
{
constexpr std::uint32_t kFullNameKey = 6;
constexpr std::uint32_t kLanguageKey = 7;

bool HasText(const char16_t* text) noexcept { return text != nullptr && *text != u'\0'; }
} // namespace

bool CRoadNameStaticImpl::IsEmpty(std::int32_t i)
{
    assert(i >= 0 && i < static_cast<std::int32_t>(kRoadNameComponentCount));
    return !HasText(m_components[i].text);
}

const char16_t* CRoadNameStaticImpl::GetComponent(std::int32_t i)
{
    assert(i >= 0 && i < static_cast<std::int32_t>(kRoadNameComponentCount));
    const char16_t* text = m_components[i].text;
    return text != nullptr ? text : u"";
}

template <class Pick> const char16_t* CRoadNameStaticImpl::Join(Pick pick)
{
    std::u16string joined;
    for (std::uint32_t k = 0; k < kRoadNameComponentCount; ++k)
    {
        if (!pick(k) || !HasText(m_components[k].text))
            continue;
        if (!joined.empty())
            joined += u' ';
        joined += m_components[k].text;
    }
    return InternText(*m_pool, std::u16string_view(joined));
}

const char16_t* CRoadNameStaticImpl::GetFullName()
{
    SComponent& full = m_components[kFullNameKey];
    if (!HasText(full.text))
        full.text = Join([](std::uint32_t k) { return k != kLanguageKey && k != kFullNameKey; });
    return full.text;
}

const char16_t* CRoadNameStaticImpl::GetBaseName()
{
    if (m_baseName == nullptr)
        m_baseName =
            Join([this](std::uint32_t k)
                 { return m_components[k].inBase == 1 && k != kFullNameKey && k != kLanguageKey; });
    return m_baseName;
}

void CRoadNameStaticImpl::Refill(CNameGenI& generator)
{
    for (std::uint32_t k = 0; k < kRoadNameComponentCount; ++k)
    {
        const std::uint32_t kind = generator.GetComponentKind(k);
        m_components[k].text = nullptr;
        m_components[k].inBase = (kind == kNameKindStreet || kind == kNameKindVariant) ? 1u : 0u;
    }
    m_baseName = nullptr;
}

void CRoadNameStaticImpl::SetComponent(std::uint32_t key, std::u16string_view text)
{
    assert(key < kRoadNameComponentCount);
    m_components[key].text = InternText(*m_pool, text);
}
