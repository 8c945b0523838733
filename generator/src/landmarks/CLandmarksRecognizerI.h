#pragma once

// One landmark recognizer of the landmark stage: bound to a route and its items, it answers the
// landmark items that belong to each item.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CPathI;
class CItemsCollectionI;

class CLandmarksRecognizerI
{
  public:
    // Binds the route and its items; may precompute what Recognize answers.
    virtual void Init(const CMyUnkPtr<CPathI>& path, const CMyUnkPtr<CItemsCollectionI>& items) = 0;
    // The landmark items (kind 10) that belong to item index: false when there are none.
    virtual bool Recognize(std::uint32_t index, CMyUnkPtr<CItemsCollectionI>& landmarks) = 0;
    // Drops the bound route and items.
    virtual void Release() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CLandmarksRecognizerI() = default;
    CLandmarksRecognizerI(const CLandmarksRecognizerI&) = default;
    CLandmarksRecognizerI& operator=(const CLandmarksRecognizerI&) = default;
    virtual ~CLandmarksRecognizerI() = default;
};
