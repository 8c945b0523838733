#include "generator/RouteItems.h"

#include "core/CMyUnkPtr.h"
#include "generator/PathPositionOrder.h"

#include <utility>

// ---- CRouteItemImpl ----

CRouteItemImpl::CRouteItemImpl(std::uint32_t kind,
                               const SPathPosition& position,
                               std::uint32_t code,
                               std::uint32_t stopIndex) noexcept
    : m_kind(kind), m_position(position), m_code(code), m_stopIndex(stopIndex)
{
}

CRouteItemImpl::~CRouteItemImpl() = default;

std::uint32_t CRouteItemImpl::GetKind() { return m_kind; }

void CRouteItemImpl::GetPosition(SPathPosition& position) { position = m_position; }

bool CRouteItemImpl::GetTextGenerator(CMyUnkPtr<CLngStringGeneratorI>& generator,
                                      std::uint32_t& tag)
{
    if (!m_textGenerator)
        return false;
    generator = m_textGenerator;
    tag = m_tag;
    return true;
}

bool CRouteItemImpl::GetResultData(CMyUnkPtr<CRecognitionDataI>& data)
{
    if (!m_resultData)
        return false;
    data = m_resultData;
    return true;
}

bool CRouteItemImpl::GetValues(CMyUnkPtr<CMyStrURLIEx>& values)
{
    if (!m_values)
        return false;
    values = m_values;
    return true;
}

std::uint32_t CRouteItemImpl::GetCode() { return m_code; }

std::uint32_t CRouteItemImpl::GetStopIndex() { return m_stopIndex; }

void CRouteItemImpl::SetTextGenerator(const CMyUnkPtr<CLngStringGeneratorI>& generator,
                                      std::uint32_t tag)
{
    m_textGenerator = generator;
    m_tag = tag;
}

void CRouteItemImpl::SetValues(const CMyUnkPtr<CMyStrURLIEx>& values) { m_values = values; }

void CRouteItemImpl::SetResultData(const CMyUnkPtr<CRecognitionDataI>& data)
{
    m_resultData = data;
}

// ---- CItemsCollectionImpl ----

CItemsCollectionImpl::CItemsCollectionImpl() = default;
CItemsCollectionImpl::~CItemsCollectionImpl() = default;

std::uint32_t CItemsCollectionImpl::GetCount()
{
    return static_cast<std::uint32_t>(m_items.GetSize());
}

bool CItemsCollectionImpl::GetItem(std::uint32_t index, CMyUnkPtr<CRouteItemI>& item)
{
    if (index >= static_cast<std::uint32_t>(m_items.GetSize()))
        return false;
    item = m_items[static_cast<std::int32_t>(index)];
    return true;
}

// ---- CCurItemsCollectionImpl ----

CCurItemsCollectionImpl::CCurItemsCollectionImpl(const CMyUnkPtr<CItemsCollectionI>& items)
    : m_items(items)
{
}

CCurItemsCollectionImpl::~CCurItemsCollectionImpl() = default;

std::uint32_t CCurItemsCollectionImpl::GetCount() { return m_items->GetCount(); }

bool CCurItemsCollectionImpl::GetItem(std::uint32_t index, CMyUnkPtr<CRouteItemI>& item)
{
    return m_items->GetItem(index, item);
}

std::uint32_t CCurItemsCollectionImpl::GetCurrentIndex() { return m_currentIndex; }

// ---- ordering ----

std::uint32_t RouteItemKindRank(std::uint32_t kind) noexcept
{
    switch (kind)
    {
    case kRouteItemRestBreak:
        return 0;
    case kRouteItemKind4:
        return 1;
    case kRouteItemKind3:
        return 2;
    case kRouteItemDeparture:
        return 3;
    case kRouteItemPassage:
        return 4;
    case kRouteItemArrival:
        return 5;
    case kRouteItemDayEnd:
        return 6;
    case kRouteItemDayHeader:
        return 7;
    case kRouteItemOrdinary:
    case kRouteItemKind0:
        return 8;
    case kRouteItemEvent:
        return 9;
    default:
        return 0xFFFFFFFFu;
    }
}

std::int32_t CompareRouteItems(const CMyUnkPtr<CRouteItemI>& a, const CMyUnkPtr<CRouteItemI>& b)
{
    SPathPosition pa;
    SPathPosition pb;
    a->GetPosition(pa);
    b->GetPosition(pb);
    if (!IsSamePosition(pa, pb))
        return IsPositionBefore(pa, pb) ? -1 : 1;
    const std::uint32_t sa = a->GetStopIndex();
    const std::uint32_t sb = b->GetStopIndex();
    if (sa != sb)
        return sa < sb ? -1 : 1;
    const std::uint32_t ra = RouteItemKindRank(a->GetKind());
    const std::uint32_t rb = RouteItemKindRank(b->GetKind());
    if (ra != rb)
        return ra < rb ? -1 : 1;
    return 0;
}

void SortItemsByPosition(CItemsCollectionImpl& items)
{
    // Neighbours are swapped only when they are out of order, so equal items keep their order;
    // each pass ends at the last swap of the one before.
    CMyArray<CMyUnkPtr<CRouteItemI>>& array = items.Items();
    const std::int32_t n = array.GetSize();
    if (n <= 1)
        return;
    std::int32_t bound = n - 1;
    for (;;)
    {
        std::int32_t lastSwap = 0;
        for (std::int32_t j = 0; j + 1 <= bound; ++j)
            if (CompareRouteItems(array[j], array[j + 1]) == 1)
            {
                std::swap(array[j], array[j + 1]);
                lastSwap = j;
            }
        if (lastSwap == 0)
            return;
        bound = lastSwap;
    }
}

bool FindNextItemPosition(std::uint32_t elementCount,
                          CItemsCollectionI& items,
                          std::uint32_t index,
                          SPathPosition& position)
{
    const std::uint32_t count = items.GetCount();
    if (index >= count)
        return false;
    CMyUnkPtr<CRouteItemI> item;
    for (std::uint32_t j = index + 1; j < count; ++j)
        if (items.GetItem(j, item) && item->GetKind() != kRouteItemEvent)
        {
            item->GetPosition(position);
            return true;
        }
    position = elementCount != 0 ? SPathPosition(elementCount - 1, 1.0) : SPathPosition(0, 0.0);
    return true;
}
