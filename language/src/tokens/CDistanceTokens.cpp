/*
 * Prints route distances: the whole route, the current item, the current stop's extra length and
 * the running total. Each token takes its number from the output record behind the context and
 * passes it to GenerateMeasure with its format. The route and item lengths are summed from a
 * network attribute and kept in the record's length cache, so tokens working on the same record
 * share them. All but the running total print nothing for a length that is not above their
 * minimum.
 */
#include "tokens/CDistanceTokens.h"

#include "core/Ensure.h"
#include "generator/CDirStopI.h"
#include "generator/CRouteItemI.h"
#include "generator/SDirOutputRecord.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"
#include "tokens/OutputRecordAccess.h"

#include <utility>

namespace
{

// The sum of every stop's extra length.
double StopsExtraLength(CDirStopsCollI* stops)
{
    double sum = 0.0;
    if (stops == nullptr)
        return sum;
    const std::uint32_t count = stops->GetCount();
    CMyUnkPtr<CDirStopI> stop;
    // A stop that cannot be fetched adds nothing to the sum.
    for (std::uint32_t i = 0; i < count; ++i)
        if (stops->GetItem(i, stop) && stop)
            sum += stop->GetExtraLength();
    return sum;
}

// The computed cache entry of item index; null when there is none.
const SItemValue* ComputedEntry(const SItemValueCache* cache, std::uint32_t index) noexcept
{
    // Compared in 64 bits: an index of 0xFFFFFFFF cast to int32 would be -1 and pass as smaller
    // than the size.
    if (cache == nullptr || static_cast<std::int64_t>(index) >= cache->items.GetSize())
        return nullptr;
    const SItemValue& entry = cache->items[static_cast<std::int32_t>(index)];
    // An entry can exist without a value, because StoreEntry grows the array up to the index it
    // writes.
    return entry.computed != 0 ? &entry : nullptr;
}

// Stores value as the computed entry of item index, making room for it when needed.
void StoreEntry(SItemValueCache* cache, std::uint32_t index, double value)
{
    // The cache is optional; without one the length is simply computed again next time.
    if (cache == nullptr)
        return;
    // Widened before adding, so the largest index does not wrap to 0. Storing index 4 in a cache
    // of 2 gives wanted = 5 and grows it to 5 entries, of which only the last is filled here.
    const auto wanted = static_cast<std::int64_t>(index) + 1;
    if (wanted > cache->items.GetSize())
    {
        EnsureAllocated(wanted <= 0x7FFFFFFF);
        cache->items.SetSize(static_cast<std::int32_t>(wanted));
    }
    SItemValue& entry = cache->items[static_cast<std::int32_t>(index)];
    entry.value = value;
    entry.computed = 1;
}

} // namespace

CLengthSumTokenBase::CLengthSumTokenBase(CMyUnkPtr<CLngTokenI> format,
                                         double minimal,
                                         CMyUnkPtr<CDirectionsNetworkI> network,
                                         std::uint32_t lengthAttribute,
                                         CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_format(std::move(format)), m_minimal(minimal), m_network(std::move(network)),
      m_length(lengthAttribute), m_cache(std::move(cache))
{
}

CLengthSumTokenBase::~CLengthSumTokenBase() = default;

void CLengthSumTokenBase::Say(const CLngGenerationContext* context,
                              double length,
                              CMyUnkPtr<CLngTokenResultI>& result)
{
    // The comparison is strict: with a minimum of 0, a length of 0 gives the empty result, and so
    // does NaN.
    if (length > m_minimal)
        GenerateMeasure(*m_format, *m_cache, context, length, result);
    else
        m_cache->GetEmptyResult(result);
}

void CTotalDistanceToken::Generate(const CLngGenerationContext* context,
                                   CMyUnkPtr<CLngTokenResultI>& result)
{
    SDirOutputRecord& record = GetOutputRecord(context);
    SItemValueCache* cache = record.lengthCache;
    double total = 0.0;
    // A flag marks the total as known, since 0 can be a real total. With a cached total the path
    // is not needed at all.
    if (cache != nullptr && cache->totalComputed != 0)
        total = cache->total;
    else
    {
        EnsureImplemented(record.path != nullptr);
        const std::uint32_t n = record.path->GetElementCount();
        // For an empty path n - 1 would wrap around. The total then stays 0, without the stops'
        // extra lengths, and is not cached.
        if (n != 0)
        {
            // The element range includes both ends: 3 elements are summed from 0 to 2. The extra
            // lengths of the stops come on top.
            total = SumAttributeOverElements(*m_network, m_length, 0, n - 1) +
                    StopsExtraLength(record.stops);
            if (cache != nullptr)
            {
                cache->total = total;
                cache->totalComputed = 1;
            }
        }
    }
    Say(context, total, result);
}

void CItemDistanceToken::Generate(const CLngGenerationContext* context,
                                  CMyUnkPtr<CLngTokenResultI>& result)
{
    SDirOutputRecord& record = GetOutputRecord(context);
    // Tried first, so a known length skips reading the item and summing the attribute.
    if (const SItemValue* entry =
            ComputedEntry(record.lengthCache, record.items->GetCurrentIndex()))
    {
        Say(context, entry->value, result);
        return;
    }
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t index = 0;
    ReadCurrentItem(context, item, index);
    SPathPosition begin;
    item->GetPosition(begin);
    SPathPosition end;
    // An item's length runs from its own position to the end found for its index; without an end
    // there is nothing to measure, and generation fails.
    Ensure(FindItemEnd(record, index, end));
    // A path without elements has no LENGTH to read.
    const double length = record.path->GetElementCount() == 0
                              ? 0.0
                              : SumAttributeBetweenPositions(*m_network, m_length, begin, end);
    // Stored before the minimum is applied, so a token with another minimum can use the same
    // entry. The 0 of an empty path is stored too.
    StoreEntry(record.lengthCache, index, length);
    Say(context, length, result);
}

CStopDistanceToken::CStopDistanceToken(CMyUnkPtr<CLngTokenI> format,
                                       double minimal,
                                       CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_format(std::move(format)), m_minimal(minimal), m_cache(std::move(cache))
{
}

CStopDistanceToken::~CStopDistanceToken() = default;

void CStopDistanceToken::Generate(const CLngGenerationContext* context,
                                  CMyUnkPtr<CLngTokenResultI>& result)
{
    // A missing record or stop is allowed here and counts as length 0, which gives the empty
    // result unless the minimum is negative.
    const SDirOutputRecord* record = FindOutputRecord(context);
    const double length = record != nullptr && record->currentStop != nullptr
                              ? record->currentStop->GetExtraLength()
                              : 0.0;
    if (length > m_minimal)
        GenerateMeasure(*m_format, *m_cache, context, length, result);
    else
        m_cache->GetEmptyResult(result);
}

CCumulativeDistanceToken::CCumulativeDistanceToken(CMyUnkPtr<CLngTokenI> format,
                                                   CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_format(std::move(format)), m_cache(std::move(cache))
{
}

CCumulativeDistanceToken::~CCumulativeDistanceToken() = default;

void CCumulativeDistanceToken::Generate(const CLngGenerationContext* context,
                                        CMyUnkPtr<CLngTokenResultI>& result)
{
    const SDirOutputRecord* record = FindOutputRecord(context);
    // Only a missing running total gives the empty result; a total of 0 goes on to the format, as
    // this token has no minimum.
    if (record == nullptr || record->cumulativeLength == nullptr)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    // Read through the record's pointer at each generation and not cached, so the text follows the
    // value as it changes.
    GenerateMeasure(*m_format, *m_cache, context, *record->cumulativeLength, result);
}
