/*
 * Builds the landmark stage from a style's landmark section and the network's landmark setup, then
 * runs it over a route. CreateLandmarksRouteRecognizer pairs configured entries with sources of
 * the same kind: the table sources of a kind share one recognizer, and at most one attribute
 * recognizer is kept per kind. Recognize binds the recognizers to the route, merges what they find
 * with the input items and sorts all of it by position. From that order it works out which item
 * each table landmark falls under, drops close repeats and hands out the rest. The recognizers are
 * released again whether the run succeeds or throws.
 */
#include "landmarks/CLandmarksRouteRecognizerImpl.h"

#include "config/CDirConfigI.h"
#include "config/CDirConfigLandmarksRecognitionI.h"
#include "config/CDirSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyUnkWrap.h"
#include "core/CStringCache.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "generator/CRecognitionDataI.h"
#include "generator/LandmarkStage.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RouteItems.h"
#include "landmarks/CLandmarkBrowser.h"
#include "landmarks/IndexLandmarkRecognizers.h"
#include "landmarks/LandmarkItems.h"
#include "landmarks/TableLandmarkRecognizers.h"
#include "language/CLngTextGenFactoryI.h"
#include "network/CTableI.h"
#include "platform/win/System.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CNetworkAttributeI.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
// Kinds of LandmarkRecognizer entries and of landmark sources.
constexpr std::uint32_t eLRTGuidance = 0;
constexpr std::uint32_t eLRTPassage = 1;
// The entry parameter that stands in for a source without search distance.
constexpr std::uint32_t kLandmarkParamDistanceThreshold = 1;

// Repeat-filter ranks: guidance items win over passage items.
constexpr std::uint32_t kRankTableGuidance = 32;
constexpr std::uint32_t kRankTablePassage = 31;

// Sort and filter record for one table landmark. It refers to the landmark by its index in the
// merged list, so that list must keep its order from the building of the records until the answer
// is filled.
struct SLandmarkItemRecord
{
    std::uint32_t item = 0;
    // Index of the last non-event item at or before the landmark in merged order; stays -1 for a
    // landmark that sorts ahead of the first such item.
    std::int32_t owner = -1;
    std::uint32_t sourceId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t rank = 0;
    std::uint32_t dropped = 0;
};

// Why a landmark table source is left out, on the debug output.
void ReportSourceLeftOut(CLandmarkSourceI& source, const char16_t* why)
{
    std::u16string line = u"Directions: landmark table of network source ";
    for (char c : std::to_string(source.GetSourceId()))
        line += static_cast<char16_t>(c);
    line += u" left out: ";
    line += why;
    line += u"\n";
    // The cast relies on wchar_t being 16 bits wide on Windows, the same as char16_t.
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
}

const char16_t* ResourceOf(CDirConfigLandmarkRecognizerI& entry)
{
    const char16_t* resource = entry.GetResource();
    return resource != nullptr ? resource : u"";
}

// The string generator of the entry's Resource; empty when the resources have no such string.
CMyUnkPtr<CLngStringGeneratorI> MakeResourceGenerator(CDirConfigLandmarkRecognizerI& entry,
                                                      CLngTextGenFactoryI& factory)
{
    CMyUnkPtr<CLngStringGeneratorI> generator;
    const char16_t* resource = ResourceOf(entry);
    // A string absent from the resources is a normal case and gives an empty generator. A string
    // that is present but cannot be made into a generator throws instead.
    if (!factory.HasToken(resource))
        return generator;
    if (!factory.CreateStringGenerator(resource, generator) || !generator)
        ThrowNotImplemented();
    return generator;
}

// What the helpers below need for every entry. CreateLandmarksRouteRecognizer checks the three
// pointers before filling it, so the helpers dereference them without a test.
struct SStageContext
{
    CMyUnkPtr<CDirectionsNetworkI> network;
    CMyUnkPtr<CStringCache> strings;
    CMyUnkPtr<CLngTextGenFactoryI> factory;
};

// The data of table source s for entry e: false (reported) when its table cannot be opened or
// lacks its shape or name field.
bool FillSourceData(const SStageContext& context,
                    CDirConfigLandmarkRecognizerI& entry,
                    CLandmarkSourceI& source,
                    SLandmarkSourceData& data)
{
    CDirectionsNetworkI& network = *context.network;
    // Trouble with this one table returns false and costs only this source; a gap in the
    // configuration or the network throws and ends the building of the whole stage. After false,
    // data may be partly filled and has to be thrown away, as the caller does.
    if (!source.GetTable(data.table) || !data.table)
    {
        ReportSourceLeftOut(source, u"its table cannot be opened");
        return false;
    }
    double distance = 0.0;
    double unitsPerMile = 0.0;
    source.GetDistances(distance, unitsPerMile);
    // A distance of zero or less means the source sets none, so the entry's parameter has to
    // supply it. unitsPerMile still comes from the source in that case.
    if (distance <= 0.0)
    {
        const char16_t* text = nullptr;
        if (entry.GetParam(kLandmarkParamDistanceThreshold, text) == 0 || text == nullptr)
            ThrowNotImplemented();
        distance = TextToDouble(text);
    }
    data.searchDistance = distance;
    // Half as wide again as the search distance, converted by unitsPerMile: a distance of 0.5 at
    // 1000 units per mile gives 0.5 * 1000 * 1.5 = 750.
    data.prefilterRadius = distance * unitsPerMile * 1.5;
    data.stringGenerator = MakeResourceGenerator(entry, *context.factory);
    if (!network.FindAttribute(u"SHAPE", data.shapeAttribute))
        ThrowNotImplemented();
    if (!data.table->FindField(u"SHAPE", data.shapeField))
    {
        ReportSourceLeftOut(source, u"its table has no SHAPE field");
        return false;
    }
    const char16_t* nameField = source.GetSecondText();
    // A null field name is looked up as an empty one, so it takes the same path as a name the
    // table does not have.
    if (!data.table->FindField(nameField != nullptr ? nameField : u"", data.nameField))
    {
        ReportSourceLeftOut(source, u"its table has no name field");
        return false;
    }
    std::uint32_t level = 0;
    // Level data is optional. The attribute index keeps this marker when the network has no LEVEL
    // attribute or has one that is not an integer, and the source is used all the same.
    data.levelAttribute = kLandmarkNoIndex;
    if (network.FindAttribute(u"LEVEL", level))
    {
        CMyUnkPtr<CNetworkAttributeI> attribute;
        if (!network.GetAttribute(level, attribute) || !attribute)
            throw std::runtime_error("Generic exception");
        if (attribute->GetValueType() == kAttributeValueInteger)
            data.levelAttribute = level;
    }
    const char16_t* levelField = source.GetThirdText();
    // Set explicitly on failure, so the marker holds whatever the lookup did to the index.
    if (!data.table->FindField(levelField != nullptr ? levelField : u"", data.levelField))
        data.levelField = kLandmarkNoIndex;
    if (!network.GetTables(data.distanceCalculator) || !data.distanceCalculator)
        ThrowNotImplemented();
    data.networkSourceId = source.GetSourceId();
    data.network = context.network;
    data.stringCache = context.strings;
    return true;
}

// The attribute recognizer of entry e of type t; empty when the resources have no string for its
// Resource.
CMyUnkPtr<CLandmarksRecognizerI> MakeAttributeRecognizer(const SStageContext& context,
                                                         CDirConfigLandmarkRecognizerI& entry,
                                                         std::uint32_t type)
{
    const CMyUnkPtr<CLngStringGeneratorI> text = MakeResourceGenerator(entry, *context.factory);
    if (!text)
        return {};
    // Types other than guidance fall through to passage, so the caller must have filtered the type
    // first. Both constructors throw when the network lacks their attributes, which ends the
    // building of the stage.
    if (type == eLRTGuidance)
        return CMyUnkPtr<CLandmarksRecognizerI>(
            MakeMyUnk<CIndexGuidanceLandmarksRecognizer>(context.network, text));
    return CMyUnkPtr<CLandmarksRecognizerI>(
        MakeMyUnk<CIndexPassageLandmarksRecognizer>(context.network, text));
}
} // namespace

// Returns false, with stage untouched, when there is no network, style, landmark section or
// landmark setup. Otherwise it returns true even if no recognizer came out of the configuration;
// such a stage simply finds nothing.
bool CreateLandmarksRouteRecognizer(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                    const CMyUnkPtr<CDirConfigStyleI>& style,
                                    const CMyUnkPtr<CStringCache>& strings,
                                    const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                                    CMyUnkPtr<CLandmarksRouteRecognizerI>& stage)
{
    if (!network || !style)
        return false;
    CMyUnkPtr<CDirConfigLandmarksRecognitionI> section;
    style->GetLandmarks(section);
    CMyUnkPtr<CLandmarksSetupI> setup;
    if (!section || !network->GetLandmarksSetup(setup) || !setup)
        return false;
    // Tested only after landmarks are known to be configured, so a call that ends in false above
    // never depends on the factory or the string cache.
    EnsureImplemented(factory && strings);

    const SStageContext context{network, strings, factory};
    CMyUnkPtr<CLandmarksRouteRecognizerImpl> made = MakeMyUnk<CLandmarksRouteRecognizerImpl>();
    CMyVector<SLandmarkSourceData> guidance;
    CMyVector<SLandmarkSourceData> passage;
    CMyUnkPtr<CLandmarksRecognizerI> attributeGuidance;
    CMyUnkPtr<CLandmarksRecognizerI> attributePassage;

    const std::uint32_t entries = section->GetCount();
    const std::uint32_t sources = setup->GetCount();
    // Every entry meets every source of its kind, so two guidance entries and three usable
    // guidance tables give six source records, each with its own entry's text and fallback
    // distance.
    for (std::uint32_t i = 0; i < entries; ++i)
    {
        CMyUnkPtr<CDirConfigLandmarkRecognizerI> entry;
        section->GetItem(static_cast<std::int32_t>(i), entry);
        if (!entry)
            continue;
        const std::uint32_t type = entry->GetType();
        if (type != eLRTGuidance && type != eLRTPassage)
            continue;
        for (std::uint32_t j = 0; j < sources; ++j)
        {
            CMyUnkPtr<CLandmarkSourceI> source;
            std::uint32_t kind = 0;
            setup->GetItem(static_cast<std::int32_t>(j), source, kind);
            if (!source || kind != type)
                continue;
            // A zero flag marks a source answered from network attributes; the others are read
            // from their table.
            if (source->GetFlag() == 0)
            {
                CMyUnkPtr<CLandmarksRecognizerI> recognizer =
                    MakeAttributeRecognizer(context, *entry, type);
                CMyUnkPtr<CLandmarksRecognizerI>& kept =
                    type == eLRTGuidance ? attributeGuidance : attributePassage;
                // The first recognizer made for a kind stays. Later ones are still constructed
                // before being discarded, so their constructors can still throw.
                if (recognizer && !kept)
                    kept = std::move(recognizer);
                continue;
            }
            SLandmarkSourceData data;
            if (FillSourceData(context, *entry, *source, data))
                (type == eLRTGuidance ? guidance : passage).Add(std::move(data));
        }
    }

    // The order of these four blocks is the order in which Recognize asks the recognizers about
    // each item. A kind without sources adds nothing.
    if (!guidance.IsEmpty())
        made->Add(CMyUnkPtr<CLandmarksRecognizerI>(
            MakeMyUnk<CGuidanceLandmarksRecognizer>(std::move(guidance))));
    if (!passage.IsEmpty())
        made->Add(CMyUnkPtr<CLandmarksRecognizerI>(
            MakeMyUnk<CPassageLandmarksRecognizer>(std::move(passage))));
    if (attributeGuidance)
        made->Add(attributeGuidance);
    if (attributePassage)
        made->Add(attributePassage);
    stage = CMyUnkPtr<CLandmarksRouteRecognizerI>(made);
    return true;
}

CLandmarksRouteRecognizerImpl::CLandmarksRouteRecognizerImpl() = default;
CLandmarksRouteRecognizerImpl::~CLandmarksRouteRecognizerImpl() = default;

// The pointer must not be empty: Recognize and ReleaseAll dereference each stored recognizer
// without a test.
void CLandmarksRouteRecognizerImpl::Add(const CMyUnkPtr<CLandmarksRecognizerI>& recognizer)
{
    m_recognizers.Add(recognizer);
}

// Each Release has its own try block, so one that fails does not keep the others bound to the
// route. Nothing may escape, because Recognize also calls this while handling an exception that it
// then rethrows.
void CLandmarksRouteRecognizerImpl::ReleaseAll() noexcept
{
    for (const CMyUnkPtr<CLandmarksRecognizerI>& recognizer : m_recognizers)
    {
        try
        {
            recognizer->Release();
        }
        catch (...)
        {
        }
    }
}

// The landmarks argument is assigned last, so a throw from any earlier step leaves the caller's
// value as it was.
void CLandmarksRouteRecognizerImpl::Recognize(const CMyUnkPtr<CPathI>& path,
                                              const CMyUnkPtr<CItemsCollectionI>& items,
                                              CMyUnkPtr<CItemsCollectionI>& landmarks)
{
    try
    {
        // All recognizers are bound before the first is asked. If one Init throws, ReleaseAll also
        // reaches those not yet bound, so Release has to cope with a recognizer that holds no
        // route.
        for (const CMyUnkPtr<CLandmarksRecognizerI>& recognizer : m_recognizers)
            recognizer->Init(path, items);

        // Every input item, then every landmark item, sorted together by route position.
        CMyUnkPtr<CItemsCollectionImpl> merged = MakeMyUnk<CItemsCollectionImpl>();
        const std::uint32_t count = items->GetCount();
        for (std::uint32_t i = 0; i < count; ++i)
            merged->Items().Add(ReadLandmarkRouteItem(*items, i, "User erro."));
        for (std::uint32_t i = 0; i < count; ++i)
            for (const CMyUnkPtr<CLandmarksRecognizerI>& recognizer : m_recognizers)
            {
                CMyUnkPtr<CItemsCollectionI> found;
                if (!recognizer->Recognize(i, found) || !found)
                    continue;
                const std::uint32_t n = found->GetCount();
                for (std::uint32_t k = 0; k < n; ++k)
                    merged->Items().Add(ReadLandmarkRouteItem(*found, k, "User erro."));
            }
        // The owner count below depends on this order: a landmark belongs to the last non-event
        // item that sorts before it.
        SortItemsByPosition(*merged);

        // The table landmarks with the item before them that they are told under.
        CMyArray<SLandmarkItemRecord> records;
        std::int32_t owner = -1;
        for (std::int32_t i = 0; i < merged->Items().GetSize(); ++i)
        {
            CRouteItemI& item = *merged->Items()[i];
            // Only non-event items advance the owner. For the order landmark, item, landmark,
            // item, landmark the owners are -1, 0 and 1.
            if (item.GetKind() != kRouteItemEvent)
            {
                ++owner;
                continue;
            }
            const std::uint32_t code = item.GetCode();
            // Attribute landmarks and other events get no record, so the repeat filter never
            // touches them.
            if (code != kLandmarkCodeTablePassage && code != kLandmarkCodeTableGuidance)
                continue;
            CMyUnkPtr<CRecognitionDataI> data;
            SLandmarkItemRecord record;
            if (!item.GetResultData(data) || !data ||
                !data->GetInt(kRecAttrLandmarkSource, record.sourceId) ||
                !data->GetInt(kRecAttrLandmarkObject, record.objectId))
                throw std::runtime_error("User erro.");
            record.item = static_cast<std::uint32_t>(i);
            record.owner = owner;
            record.rank =
                code == kLandmarkCodeTableGuidance ? kRankTableGuidance : kRankTablePassage;
            records.Add(record);
        }
        // The filter below only looks forward, so the record to keep must come first: higher rank,
        // then earlier owner. The item index is unique and settles remaining ties, which makes the
        // result repeatable although std::sort is not stable.
        std::sort(records.begin(), records.end(),
                  [](const SLandmarkItemRecord& a, const SLandmarkItemRecord& b)
                  {
                      if (a.rank != b.rank)
                          return a.rank > b.rank;
                      if (a.owner != b.owner)
                          return a.owner < b.owner;
                      return a.item < b.item;
                  });

        // A landmark told again under the same or a neighbouring owner is told once.
        for (std::int32_t r = 0; r < records.GetSize(); ++r)
        {
            // A dropped record drops no others. With the same landmark and rank under owners 3, 4
            // and 5, owner 3 removes 4, then 4 is skipped here, and 5 stays because it is two away
            // from 3.
            if (records[r].dropped != 0)
                continue;
            for (std::int32_t later = r + 1; later < records.GetSize(); ++later)
            {
                SLandmarkItemRecord& other = records[later];
                if (other.dropped == 0 && other.sourceId == records[r].sourceId &&
                    other.objectId == records[r].objectId &&
                    std::abs(static_cast<std::int64_t>(other.owner) - records[r].owner) < 2)
                    other.dropped = 1;
            }
        }

        CMyUnkPtr<CItemsCollectionImpl> answer = MakeMyUnk<CItemsCollectionImpl>();
        // Follows the sorted records rather than the route, so all kept guidance items come before
        // the passage items.
        for (const SLandmarkItemRecord& record : records)
            if (record.dropped == 0)
                answer->Items().Add(merged->Items()[static_cast<std::int32_t>(record.item)]);
        // Attribute landmarks are picked straight from the merged list and so keep their route
        // order.
        for (const CMyUnkPtr<CRouteItemI>& item : merged->Items())
        {
            const std::uint32_t code = item->GetCode();
            if (code == kLandmarkCodeAttributePassage || code == kLandmarkCodeAttributeGuidance)
                answer->Items().Add(item);
        }
        ReleaseAll();
        landmarks = CMyUnkPtr<CItemsCollectionI>(answer);
    }
    catch (...)
    {
        // The recognizers must not keep the route past the call.
        ReleaseAll();
        throw;
    }
}
