/*
 * Hands the cached values of one route to the evaluators of the attributes that bear the same
 * names. The three push functions share one walk, which pairs a cache entry with its evaluator and
 * its route item, and differ in how a position p becomes the index given to SetDouble. Path values
 * use p itself, junction values use a junction of edge p, and turn values use the index the
 * network finds for the turn's element id. The turn push also reports those indexes through
 * turnIds.
 */
#include "network/CacheValuePushes.h"

#include "network/CNetworkAttributeColl.h"
#include "network/CRVJunctionsCache.h"
#include "network/CRVPathCache.h"
#include "network/CRVTurnsCache.h"
#include "route/CAttributeEvalI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/SNetworkElement.h"

namespace
{
// The evaluator of the collection's first attribute named name; null when there is none (or it
// has no evaluator).
CAttributeEvalI* EvaluatorNamed(const CNetworkAttributeColl& attributes, const char16_t* name)
{
    std::uint32_t index = 0;
    if (!attributes.FindByName(name, index))
        return nullptr;
    return attributes.GetEntry(index).evaluator.Get();
}

// Calls push(evaluator, item) for every entry of entries that the collection names and that has
// an item for routeId. An entry the collection lacks is skipped alone: the entries after it
// belong to other attributes and are pushed all the same.
template <class Entries, class FindItem, class Push>
void ForEachPushedEntry(Entries& entries,
                        std::uint32_t routeId,
                        const CNetworkAttributeColl& attributes,
                        FindItem&& findItem,
                        Push&& push)
{
    for (auto& entry : entries)
    {
        CAttributeEvalI* evaluator = EvaluatorNamed(attributes, entry.name.GetText());
        if (evaluator == nullptr)
            continue;
        // The evaluator is looked up first, so the route search is spared for an entry that has
        // nowhere to push to.
        auto* item = findItem(entry, routeId);
        if (item == nullptr)
            continue;
        push(*evaluator, *item);
    }
}

template <class Entry> auto* FindItem(Entry& entry, std::uint32_t routeId)
{
    return FindRVCacheRouteItem(entry.routes, entry.memoRouteId, entry.memoItem, routeId);
}
} // namespace

void PushPathCacheValues(CRVPathCache& cache,
                         std::uint32_t routeId,
                         const CNetworkAttributeColl& attributes)
{
    ForEachPushedEntry(
        cache.GetAttributes(), routeId, attributes,
        [](SRVPathCacheAttribute& entry, std::uint32_t id)
        { return CRVPathCache::FindRouteItem(entry, id); },
        [](CAttributeEvalI& evaluator, const SRVPathRouteItem& item)
        {
            // The position is the element index here: values[3] goes to SetDouble(3, ...).
            for (std::int32_t p = 0; p < item.values.GetSize(); ++p)
                evaluator.SetDouble(static_cast<std::uint32_t>(p), item.values[p]);
        });
}

void PushJunctionCacheValues(CRVJunctionsCache& cache,
                             std::uint32_t routeId,
                             const CNetworkAttributeColl& attributes,
                             CDirectionsNetworkI& network)
{
    ForEachPushedEntry(
        cache.GetEntries(), routeId, attributes,
        [](SRVJunctionCacheEntry& entry, std::uint32_t id) { return FindItem(entry, id); },
        [&](CAttributeEvalI& evaluator, const SRVCacheRouteItem<double>& item)
        {
            // p is taken as an edge index, and the edge's value is set on the junction returned in
            // from; to is filled only because the call asks for both. When edges 2 and 5 both give
            // junction 7 as from, SetDouble runs twice for 7, with the value of edge 5 last.
            for (std::int32_t p = 0; p < item.values.GetSize(); ++p)
            {
                std::uint32_t from = 0;
                std::uint32_t to = 0;
                network.GetEdgeJunctions(static_cast<std::uint32_t>(p), from, to);
                evaluator.SetDouble(from, item.values[p]);
            }
        });
}

void PushTurnCacheValues(CRVTurnsCache& cache,
                         std::uint32_t routeId,
                         const CNetworkAttributeColl& attributes,
                         CDirectionsNetworkI& network,
                         CMyIntMap<std::uint32_t>& turnIds)
{
    // Emptied before the walk, so the map holds only turns of this call, and none at all when no
    // entry matches an attribute or the route.
    turnIds.RemoveAll();
    ForEachPushedEntry(
        cache.GetEntries(), routeId, attributes,
        [](SRVTurnCacheEntry& entry, std::uint32_t id) { return FindItem(entry, id); },
        [&](CAttributeEvalI& evaluator, const SRVCacheRouteItem<SRVTurnValue>& item)
        {
            for (std::int32_t p = 0; p < item.values.GetSize(); ++p)
            {
                const SRVTurnValue& turn = item.values[p];
                // A position whose turn was not found in the result has no value to push, and it
                // gets no place in turnIds either.
                if (turn.found == 0)
                    continue;
                SNetworkElement record;
                record.kind = kElementKindTurn;
                record.elementId = turn.turnElementId;
                std::uint32_t index = 0;
                network.FindElement(record, index);
                // Entries of different attributes can hold the same turn; they write the same key,
                // so the map keeps one index for each turn element id. For a turn element 40 found
                // at index 3, turnIds[40] becomes 3 and the value goes to SetDouble(3, ...).
                turnIds[turn.turnElementId] = index;
                evaluator.SetDouble(index, turn.value);
            }
        });
}
