#include "names/CRoadNameCompare.h"

#include "core/Utf16Text.h"
#include "route/CNameGenI.h"

#include <cstddef>

namespace
{
bool SameText(const char16_t* x, const char16_t* y)
{
    // Texts alike unit for unit (most often both empty, or one shared text) need no case folding.
    if (x == y)
        return true;
    if (x != nullptr && y != nullptr)
    {
        std::size_t i = 0;
        while (x[i] != u'\0' && x[i] == y[i])
            ++i;
        if (x[i] == y[i])
            return true;
    }
    return TextsEqualIgnoringCase(x, y);
}

// A name's components read from the array it keeps when it keeps one, else one call each.
class CComponents
{
  public:
    explicit CComponents(CRoadNameI& name) noexcept
        : m_name(name), m_texts(name.GetComponentTexts())
    {
    }
    const char16_t* Get(std::uint32_t k) const
    {
        if (m_texts == nullptr)
            return m_name.GetComponent(static_cast<std::int32_t>(k));
        const char16_t* text = m_texts[k];
        return text != nullptr ? text : u"";
    }
    // Whether component k is the same text in both, without reading either when both keep the
    // one pooled text.
    static bool Same(const CComponents& a, const CComponents& b, std::uint32_t k)
    {
        if (a.m_texts != nullptr && b.m_texts != nullptr && a.m_texts[k] == b.m_texts[k])
            return true;
        return SameText(a.Get(k), b.Get(k));
    }

  private:
    CRoadNameI& m_name;
    const char16_t* const* m_texts;
};
} // namespace

CRoadNameCompare::CRoadNameCompare(CNameGenI& generator)
{
    for (std::uint32_t k = 0; k < kRoadNameComponentCount; ++k)
        m_kinds[k] = generator.GetComponentKind(k);
}

bool CRoadNameCompare::IsDuplicate(CRoadNameI& a, CRoadNameI& b) const
{
    const CComponents x(a);
    const CComponents y(b);
    for (std::uint32_t k = 0; k < kRoadNameComponentCount; ++k)
    {
        const std::uint32_t kind = m_kinds[k];
        if ((kind == kNameKindStreet || kind == kNameKindVariant) && !CComponents::Same(x, y, k))
            return false;
    }
    return true;
}

std::uint32_t CompareRoadNames(CRoadNameI* a, CRoadNameI* b, const CRoadNameCompare* comparer)
{
    if (a == nullptr || b == nullptr || comparer == nullptr)
        return 4;
    std::uint32_t grade = 1;
    const CComponents x(*a);
    const CComponents y(*b);
    for (std::uint32_t k = 0; k < kRoadNameComponentCount; ++k)
    {
        if (CComponents::Same(x, y, k))
            continue;
        switch (comparer->GetKind(k))
        {
        case kNameKindStreet:
            return 4;
        case kNameKindVariant:
            grade = 3;
            break;
        case kNameKindMinor:
            if (grade != 3)
                grade = 2;
            break;
        default:
            break;
        }
    }
    return grade;
}
