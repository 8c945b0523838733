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
    return !HasText(m_components[i]);
}

const char16_t* CRoadNameStaticImpl::GetComponent(std::int32_t i)
{
    assert(i >= 0 && i < static_cast<std::int32_t>(kRoadNameComponentCount));
    const char16_t* text = m_components[i];
    return text != nullptr ? text : u"";
}

template <class Pick> const char16_t* CRoadNameStaticImpl::Join(Pick pick)
{
    // Nearly every name has one part: that part is already the pool's text, so it is the answer
    // without a join or a lookup.
    std::uint32_t first = kRoadNameComponentCount;
    std::uint32_t k = 0;
    for (; k < kRoadNameComponentCount; ++k)
        if (pick(k) && HasText(m_components[k]))
        {
            if (first != kRoadNameComponentCount)
                break;
            first = k;
        }
    if (first == kRoadNameComponentCount)
        return u"";
    if (k == kRoadNameComponentCount)
        return m_components[first];
    std::u16string joined(m_components[first]);
    for (k = first + 1; k < kRoadNameComponentCount; ++k)
    {
        if (!pick(k) || !HasText(m_components[k]))
            continue;
        joined += u' ';
        joined += m_components[k];
    }
    return InternText(*m_pool, std::u16string_view(joined));
}

const char16_t* CRoadNameStaticImpl::GetFullName()
{
    const char16_t*& full = m_components[kFullNameKey];
    if (!HasText(full))
        full = Join([](std::uint32_t k) { return k != kLanguageKey && k != kFullNameKey; });
    return full;
}

const char16_t* CRoadNameStaticImpl::GetBaseName()
{
    if (m_baseName == nullptr)
        m_baseName =
            Join([this](std::uint32_t k)
                 { return ((m_inBase >> k) & 1u) != 0 && k != kFullNameKey && k != kLanguageKey; });
    return m_baseName;
}

void CRoadNameStaticImpl::Refill(std::uint32_t inBase) noexcept
{
    for (const char16_t*& text : m_components)
        text = nullptr;
    m_inBase = inBase;
    m_baseName = nullptr;
}

std::uint32_t CRoadNameStaticImpl::BaseNameKeys(CNameGenI& generator)
{
    std::uint32_t keys = 0;
    for (std::uint32_t k = 0; k < kRoadNameComponentCount; ++k)
    {
        const std::uint32_t kind = generator.GetComponentKind(k);
        if (kind == kNameKindStreet || kind == kNameKindVariant)
            keys |= 1u << k;
    }
    return keys;
}

void CRoadNameStaticImpl::SetComponent(std::uint32_t key, std::u16string_view text)
{
    assert(key < kRoadNameComponentCount);
    m_components[key] = InternText(*m_pool, text);
}
