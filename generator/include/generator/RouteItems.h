#pragma once

// The route item and item collection classes (made with MakeMyUnk<T>(...)), and the ordering of
// items along the route.

#include "core/CMyArray.h"
#include "generator/CRouteItemI.h"

#include <cstdint>

class CRouteItemImpl : public CRouteItemI
{
  public:
    // An item without text generator (tag 0), values or result data; its maker sets them before
    // it puts the item into a collection.
    CRouteItemImpl(std::uint32_t kind,
                   const SPathPosition& position,
                   std::uint32_t code,
                   std::uint32_t stopIndex) noexcept;
    ~CRouteItemImpl() override;

    std::uint32_t GetKind() override;
    void GetPosition(SPathPosition& position) override;
    bool GetTextGenerator(CMyUnkPtr<CLngStringGeneratorI>& generator, std::uint32_t& tag) override;
    bool GetResultData(CMyUnkPtr<CRecognitionDataI>& data) override;
    bool GetValues(CMyUnkPtr<CMyStrURLIEx>& values) override;
    std::uint32_t GetCode() override;
    std::uint32_t GetStopIndex() override;

    // The maker's operations.
    void SetTextGenerator(const CMyUnkPtr<CLngStringGeneratorI>& generator, std::uint32_t tag);
    void SetValues(const CMyUnkPtr<CMyStrURLIEx>& values);
    void SetResultData(const CMyUnkPtr<CRecognitionDataI>& data);

  private:
    std::uint32_t m_kind;
    SPathPosition m_position;
    std::uint32_t m_code;
    CMyUnkPtr<CLngStringGeneratorI> m_textGenerator;
    std::uint32_t m_tag = kItemTagNone;
    CMyUnkPtr<CMyStrURLIEx> m_values;
    CMyUnkPtr<CRecognitionDataI> m_resultData;
    std::uint32_t m_stopIndex;
};

// Items in an array that their makers fill directly.
class CItemsCollectionImpl : public CItemsCollectionI
{
  public:
    CItemsCollectionImpl();
    ~CItemsCollectionImpl() override;

    std::uint32_t GetCount() override;
    bool GetItem(std::uint32_t index, CMyUnkPtr<CRouteItemI>& item) override;

    CMyArray<CMyUnkPtr<CRouteItemI>>& Items() noexcept { return m_items; }
    const CMyArray<CMyUnkPtr<CRouteItemI>>& Items() const noexcept { return m_items; }

  private:
    CMyArray<CMyUnkPtr<CRouteItemI>> m_items;
};

// A collection seen with the index of the item being written, which the output builder sets.
class CCurItemsCollectionImpl : public CCurItemsCollectionI
{
  public:
    explicit CCurItemsCollectionImpl(const CMyUnkPtr<CItemsCollectionI>& items);
    ~CCurItemsCollectionImpl() override;

    std::uint32_t GetCount() override;
    bool GetItem(std::uint32_t index, CMyUnkPtr<CRouteItemI>& item) override;
    std::uint32_t GetCurrentIndex() override;

    void SetCurrentIndex(std::uint32_t index) noexcept { m_currentIndex = index; }

  private:
    CMyUnkPtr<CItemsCollectionI> m_items;
    std::uint32_t m_currentIndex = 0;
};

// The rank of a kind among items at one position (lower first); 0xFFFFFFFF for a kind without
// one.
std::uint32_t RouteItemKindRank(std::uint32_t kind) noexcept;

// -1 when a goes before b, 1 when after, 0 when neither: by position, then stop index, then the
// rank of the kind.
std::int32_t CompareRouteItems(const CMyUnkPtr<CRouteItemI>& a, const CMyUnkPtr<CRouteItemI>& b);

// Sorts the items in place by CompareRouteItems, keeping the order of items that compare equal.
void SortItemsByPosition(CItemsCollectionImpl& items);

// Where the stretch of item index ends: the position of the next item that is not an event, else
// the route end ({elementCount - 1, 1.0}, or {0, 0.0} for a path without elements). False only
// when index >= the item count.
bool FindNextItemPosition(std::uint32_t elementCount,
                          CItemsCollectionI& items,
                          std::uint32_t index,
                          SPathPosition& position);
