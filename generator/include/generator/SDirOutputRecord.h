#pragma once

// The caller record of every text the directions output generates: what the language tokens read
// of the item being written. A plain record on the output builder's stack for one fill; every
// pointer is borrowed.

#include "core/CMyArray.h"
#include "core/CMyDateTime.h"

#include <cstdint>

class CCurItemsCollectionI;
class CDirStopsCollI;
class CDirStopI;
class CPathI;
class CTripPlan;
class CStringCache;
struct SPolylineBuffer;
struct SGeneratorParameters;

// One computed measure.
struct SItemValue
{
    std::uint32_t computed = 0;
    double value = 0.0;
};

// The LENGTH or TIME sums of one fill, per route item and over the whole path; the output
// builder and the tokens fill the same entries.
struct SItemValueCache
{
    std::uint32_t inUse = 1;
    CMyArray<SItemValue> items; // index = route item index
    std::uint32_t totalComputed = 0;
    double total = 0.0;
};

struct SDirOutputRecord
{
    // The route items; the current index is the item being written.
    CCurItemsCollectionI* items = nullptr;
    // Start and end times of the item or event being written; null between items (the end also
    // while an event is written).
    CMyDateTime* itemStartTime = nullptr;
    CMyDateTime* itemEndTime = nullptr;
    // The scratch space of the fill's shape cuts, holding the network's distance calculator.
    SPolylineBuffer* shapeBuffer = nullptr;
    CDirStopsCollI* stops = nullptr;
    CPathI* path = nullptr;
    CTripPlan* tripPlan = nullptr;
    SGeneratorParameters* parameters = nullptr;
    // The stop of an arrival or departure item; null otherwise and between items.
    CDirStopI* currentStop = nullptr;
    // Miles from the route start to the start of the item being written; null between items.
    double* cumulativeLength = nullptr;
    SItemValueCache* lengthCache = nullptr;
    SItemValueCache* timeCache = nullptr;
    // The route's texts filled by the landmark recognizers.
    CStringCache* stringCache = nullptr;
};
