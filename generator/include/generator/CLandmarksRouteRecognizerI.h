#pragma once

// The landmark stage as the item merge calls it: landmark items (events naming a landmark passed
// on the way or standing at a maneuver) for the items of one route.

#include "core/CMyUnkPtr.h"

class CMyUnknownI;
class CPathI;
class CItemsCollectionI;

class CLandmarksRouteRecognizerI
{
  public:
    // The landmark items of a route with elements, given its items.
    virtual void Recognize(const CMyUnkPtr<CPathI>& path,
                           const CMyUnkPtr<CItemsCollectionI>& items,
                           CMyUnkPtr<CItemsCollectionI>& landmarks) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CLandmarksRouteRecognizerI() = default;
    CLandmarksRouteRecognizerI(const CLandmarksRouteRecognizerI&) = default;
    CLandmarksRouteRecognizerI& operator=(const CLandmarksRouteRecognizerI&) = default;
    virtual ~CLandmarksRouteRecognizerI() = default;
};
