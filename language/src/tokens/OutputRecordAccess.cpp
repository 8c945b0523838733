/*
 * Gives tokens their way from a generation context to the route: the context's caller data is the
 * output record, which leads to the items view, the current item and the path. GenerateMeasure
 * goes the other way and builds a fresh context around a value for a format token.
 */
#include "tokens/OutputRecordAccess.h"

#include "core/CMyURLStrExImpl.h"
#include "core/CRDataType.h"
#include "core/Ensure.h"
#include "generator/CRouteItemI.h"
#include "generator/RouteItems.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngGenerationContext.h"
#include "language/CLngTokenI.h"
#include "route/CPathI.h"
#include "tokens/CLngTokenResultCache.h"

SDirOutputRecord* FindOutputRecord(const CLngGenerationContext* context) noexcept
{
    // The caller data must point to an SDirOutputRecord, because the cast does not check it.
    return context != nullptr ? static_cast<SDirOutputRecord*>(context->callerData) : nullptr;
}

SDirOutputRecord& GetOutputRecord(const CLngGenerationContext* context)
{
    SDirOutputRecord* record = FindOutputRecord(context);
    EnsureImplemented(record != nullptr && record->items != nullptr);
    return *record;
}

void ReadCurrentItem(const CLngGenerationContext* context,
                     CMyUnkPtr<CRouteItemI>& item,
                     std::uint32_t& index)
{
    CCurItemsCollectionI& items = *GetOutputRecord(context).items;
    index = items.GetCurrentIndex();
    // An item the view does not give is a broken route, not a lack of memory.
    Ensure(items.GetItem(index, item) && item);
}

bool ReadItemUInt32Value(CRouteItemI& item, const char16_t* name, std::uint32_t& value)
{
    CMyUnkPtr<CMyStrURLIEx> values;
    CMyUnkPtr<CRDataType> data;
    if (!item.GetValues(values) || !values || values->Get(name, data) == 0 || !data ||
        data->GetTypeId() != kRDTypeUINT32)
        return false;
    // The type id test above is what makes this downcast valid; a value of another type has
    // already returned false.
    value = static_cast<CRUINT32Type&>(*data).GetValue();
    return true;
}

bool FindItemEnd(const SDirOutputRecord& record, std::uint32_t index, SPathPosition& end)
{
    if (record.items == nullptr || record.path == nullptr)
        return false;
    return FindNextItemPosition(record.path->GetElementCount(), *record.items, index, end);
}

void GenerateMeasure(CLngTokenI& format,
                     CLngTokenResultCache& cache,
                     const CLngGenerationContext* context,
                     double value,
                     CMyUnkPtr<CLngTokenResultI>& result)
{
    // A hit fills result and skips generation altogether.
    if (cache.FindMeasureText(format, value, result))
        return;
    CLngGenerationContext measure;
    measure.callerData = context != nullptr ? context->callerData : nullptr;
    // Points at this call's own parameter, so the pointer is good only until the function returns.
    measure.measureValue = &value;
    format.Generate(&measure, result);
    // Kept under the same format and value that the lookup above uses.
    cache.KeepMeasureText(format, value, result);
}
