/*
 * Builds the route items that stand for landmarks and holds the checks the recognizers share. A
 * recognizer reads a route item through ReadLandmarkRouteItem, may test it with
 * IsGuidanceManeuver, fills a collection through AddLandmarkItem and passes it on through
 * HandOutLandmarks, which keeps an empty collection from reaching the caller.
 */
#include "landmarks/LandmarkItems.h"

#include "core/CMyUnkWrap.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RouteItems.h"
#include "language/CItemsEvaluator.h"
#include "route/CPathI.h"

#include <stdexcept>

void AddLandmarkItem(CPathI& path,
                     const SPathPosition& position,
                     std::uint32_t code,
                     const CMyUnkPtr<CLngStringGeneratorI>& text,
                     const CMyUnkPtr<CRecognitionData>& data,
                     CItemsCollectionImpl& landmarks)
{
    const std::uint32_t stopIndex = GetElementStopIndex(position.element, path);
    CMyUnkPtr<CRouteItemImpl> item =
        MakeMyUnk<CRouteItemImpl>(kRouteItemEvent, position, code, stopIndex);
    item->SetTextGenerator(text, kItemTagLandmark);
    item->SetResultData(CMyUnkPtr<CRecognitionDataI>(data));
    landmarks.Items().Add(CMyUnkPtr<CRouteItemI>(item));
}

CMyUnkPtr<CRouteItemI>
ReadLandmarkRouteItem(CItemsCollectionI& items, std::uint32_t index, const char* what)
{
    CMyUnkPtr<CRouteItemI> item;
    if (!items.GetItem(index, item) || !item)
        throw std::runtime_error(what);
    return item;
}

bool IsGuidanceManeuver(CRouteItemI& item)
{
    if (item.GetKind() == kRouteItemEvent)
        return false;
    CMyUnkPtr<CRecognitionDataI> data;
    std::uint32_t category = 0;
    // The chain stops at the first failure, so data is used only after a successful, non-empty
    // read and category is compared only once it has been filled.
    return item.GetResultData(data) && data && data->GetInt(kRecAttrCategory, category) &&
           category >= kRecCategorySimple && category <= kRecCategoryFork;
}

bool HandOutLandmarks(const CMyUnkPtr<CItemsCollectionImpl>& made,
                      CMyUnkPtr<CItemsCollectionI>& landmarks)
{
    // With nothing made, the caller's landmarks reference stays as it was.
    if (made->GetCount() == 0)
        return false;
    landmarks = CMyUnkPtr<CItemsCollectionI>(made);
    return true;
}
