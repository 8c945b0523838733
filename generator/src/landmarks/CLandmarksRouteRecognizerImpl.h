#pragma once

// The landmark stage: runs its landmark recognizers over a route's items, drops landmarks said
// twice close together and hands out the landmark items, table items first.

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/CLandmarksRouteRecognizerI.h"
#include "landmarks/CLandmarksRecognizerI.h"

class CLandmarksRouteRecognizerImpl : public CLandmarksRouteRecognizerI
{
  public:
    CLandmarksRouteRecognizerImpl();
    ~CLandmarksRouteRecognizerImpl() override;

    // Appends a recognizer; they run in the order added.
    void Add(const CMyUnkPtr<CLandmarksRecognizerI>& recognizer);
    std::int32_t GetRecognizerCount() const noexcept { return m_recognizers.GetSize(); }
    const CMyUnkPtr<CLandmarksRecognizerI>& GetRecognizer(std::int32_t i) const noexcept
    {
        return m_recognizers[i];
    }

    // The landmark items of every recognizer for every item, the repeats of a table landmark
    // within one owner of another left out: the table items by rank (guidance before passage),
    // owner and route order, then the attribute items in route order. Throws "User erro." for an
    // unreadable item or a table landmark item without source or object id.
    void Recognize(const CMyUnkPtr<CPathI>& path,
                   const CMyUnkPtr<CItemsCollectionI>& items,
                   CMyUnkPtr<CItemsCollectionI>& landmarks) override;

  private:
    void ReleaseAll() noexcept;

    CMyVector<CMyUnkPtr<CLandmarksRecognizerI>> m_recognizers;
};
