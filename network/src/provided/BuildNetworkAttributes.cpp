/*
 * Builds the collection of attribute evaluators for a route from a network dataset. Computed
 * attributes (azimuths and valencies) are added first, then those of the dataset, and lastly road
 * group and one-way are put in front. The order of work matters, because the road group looks up
 * its source among the dataset attributes already added. Host failures and missing objects end the
 * build with an exception.
 */
#include "network/BuildNetworkAttributes.h"

#include "core/CMyUnkWrap.h"
#include "host/DirectionsSettings.h"
#include "network/CNetworkAttributeIm.h"
#include "network/CRVValencyAttrEvaluator.h"
#include "network/NetworkEvaluators.h"
#include "platform/com/AutomationOwners.h"
#include "platform/qm/BString.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CConcreetValencyAttrEvaluator.h"

#include <stdexcept>

using namespace rovadel::host;

namespace
{
[[noreturn]] void ThrowGeneric() { throw std::runtime_error("Generic exception"); }

// A host read: memory when the host says so, else "Generic exception".
void Check(HRESULT hr)
{
    if (FAILED(hr))
        rovadel::network::detail::ThrowHostFailure(hr, false);
}

CMyUnkPtr<CNetworkAttributeI> Description(const char16_t* name,
                                          std::uint32_t usage,
                                          std::uint32_t valueType)
{
    return MakeMyUnk<CNetworkAttributeIm>(name, usage, valueType);
}

// Whether the solve avoids (rather than prohibits) the restriction of that name.
bool IsAvoided(const SRestrictionAttributeList* restrictions, const qm::BString& name)
{
    // Without a list, or without an entry of that name, the restriction counts as not avoided, and
    // AddNetworkAttribute then leaves it out. If a name occurs twice, the first entry decides.
    if (restrictions == nullptr)
        return false;
    for (std::int32_t k = 0; k < restrictions->entries.GetSize(); ++k)
    {
        const SRestrictionAttribute& entry = restrictions->entries[k];
        if (entry.name == name)
            return entry.avoid != 0;
    }
    return false;
}

// The entry of one network attribute, or nothing when the attribute rule leaves it out.
void AddNetworkAttribute(INetworkAttribute* attribute,
                         const SNetworkAttributeSources& sources,
                         CNetworkAttributeColl& provided)
{
    qm::BString name;
    std::int32_t id = 0;
    std::int32_t dataType = 0;
    std::int32_t usage = 0;
    Check(attribute->get_Name(name.Put()));
    Check(attribute->get_ID(&id));
    Check(attribute->get_DataType(&dataType));
    Check(attribute->get_UsageType(&usage));
    // Other usages pass unconditionally; restrictions need an entry in the list whose avoid flag
    // is set.
    if (usage == kUsageRestriction && !IsAvoided(sources.restrictions, name))
        return;
    // The data type goes along because the evaluator checks the type of each value it reads
    // against it.
    CMyUnkPtr<CRVAttributeEvaluator> source = MakeMyUnk<CRVAttributeEvaluator>(
        static_cast<std::uint32_t>(id), sources.storage, static_cast<std::uint32_t>(dataType));
    CMyUnkPtr<CAttributeEvalI> evaluator;
    if (usage == kUsageCost)
    {
        // Units that cannot be read are an error, not a factor of 0 that hides every value.
        std::int32_t units = 0;
        Check(attribute->get_Units(&units));
        double factor = 1.0;
        // Units without a known factor leave the source unscaled, so the values come through as
        // the host gives them.
        if (CostUnitsFactor(units, factor))
            source->SetFactor(factor);
        // Cost values pass through one more layer than the rest: the cost evaluator wraps the
        // source, and the float evaluator wraps that.
        evaluator = MakeMyUnk<CAttributeEvalFloat<CCostAttributeEval<CRVAttributeEvaluator>>>(
            MakeMyUnk<CCostAttributeEval<CRVAttributeEvaluator>>(source));
    }
    else
        evaluator = MakeMyUnk<CAttributeEvalFloat<CRVAttributeEvaluator>>(source);
    // Cost becomes 0, restriction 2 and any other usage 1, so a hierarchy attribute is described
    // with the same usage as the computed ones.
    const std::uint32_t kind = usage == kUsageCost          ? 0u
                               : usage == kUsageRestriction ? 2u
                                                            : 1u;
    // Data types other than single and double are described as integer. A boolean restriction thus
    // has usage 2 and an integer value type.
    const std::uint32_t valueType =
        dataType == kDataSingle || dataType == kDataDouble ? kAttributeValueDouble
                                                           : kAttributeValueInteger;
    provided.Add(Description(name.c_str(), kind, valueType), evaluator);
}

// The road-class evaluator that the directions settings name (empty for no name).
CMyUnkPtr<CAttributeEvalI> RoadClassEvaluator(INetworkDataset* dataset,
                                              const CNetworkAttributeColl& provided)
{
    ComPtr<INetworkDirections> settings;
    Check(dataset->get_Directions(settings.Put()));
    // A dataset without directions settings is an error, whereas settings that name no road class
    // are accepted below.
    if (!settings)
        throw std::runtime_error("Not implemented");
    qm::BString name;
    Check(settings->get_RoadClassAttributeName(name.Put()));
    // The empty pointer is a valid result: CRVRoadGroupEvaluator answers -1 for every element when
    // it has no road class.
    if (name.c_str() == nullptr || name.c_str()[0] == u'\0')
        return CMyUnkPtr<CAttributeEvalI>();
    std::uint32_t index = 0;
    // A name that is set has to be found. This also fails for a restriction that
    // AddNetworkAttribute left out.
    if (!provided.FindByName(name.c_str(), index))
        throw std::runtime_error("Not implemented");
    // The evaluator itself is returned rather than its index, as the entries inserted in front
    // afterwards would shift the positions.
    return provided.GetEntry(index).evaluator;
}
} // namespace

void BuildNetworkAttributes(const SNetworkAttributeSources& sources,
                            CMyUnkPtr<CNetworkAttributeColl>& provided,
                            CMyUnkPtr<CNetworkAttributeColl>& directions)
{
    // Both outputs are replaced before any check, so an exception leaves the caller with new
    // collections, possibly partly filled, and not with the former ones.
    provided = MakeMyUnk<CNetworkAttributeColl>();
    directions = MakeMyUnk<CNetworkAttributeColl>();
    INetworkDataset* dataset = sources.dataset;
    if (dataset == nullptr || !sources.storage)
        ThrowGeneric();
    std::int32_t count = 0;
    Check(dataset->get_AttributeCount(&count));
    // A dataset with no attributes is refused, even though the azimuths and valencies could be
    // built without them.
    if (count < 1)
        ThrowGeneric();

    // The last argument picks the end of the element: 1 for the from end, 0 for the to end. The
    // valency evaluators below use the same convention.
    provided->Add(Description(u"FROMAZIMUTH", 1, kAttributeValueDouble),
                  MakeMyUnk<CRVAzimuthEvaluator>(sources.storage, 1));
    provided->Add(Description(u"TOAZIMUTH", 1, kAttributeValueDouble),
                  MakeMyUnk<CRVAzimuthEvaluator>(sources.storage, 0));

    // Both valency attributes share one state object, and through it a single
    // CRVValencyAttrEvaluator.
    CMyUnkPtr<CValencyState> valencies =
        MakeMyUnk<CValencyState>(MakeMyUnk<CRVValencyAttrEvaluator>(sources.storage));
    provided->Add(Description(u"FROMVALENCY", 1, kAttributeValueInteger),
                  MakeMyUnk<CConcreetValencyAttrEvaluator>(valencies, 1));
    provided->Add(Description(u"TOVALENCY", 1, kAttributeValueInteger),
                  MakeMyUnk<CConcreetValencyAttrEvaluator>(valencies, 0));

    // The dataset's attributes keep their own order here. One that cannot be read stops the whole
    // build instead of being skipped.
    for (std::int32_t k = 0; k < count; ++k)
    {
        ComPtr<INetworkAttribute> attribute;
        Check(dataset->get_Attribute(k, attribute.Put()));
        if (!attribute)
            ThrowGeneric();
        AddNetworkAttribute(attribute.Get(), sources, *provided);
    }

    // Has to follow the loop above, since RoadClassEvaluator searches the entries added there. The
    // search is complete before the new entry goes in.
    provided->InsertFirst(Description(u"ROADGROUP", 1, kAttributeValueInteger),
                          MakeMyUnk<CAttributeEvalInt<CRVRoadGroupEvaluator>>(
                              MakeMyUnk<CRVRoadGroupEvaluator>(
                                  RoadClassEvaluator(dataset, *provided))));

    ComPtr<INetworkOneWay> oneWay;
    // The one-way test needs its own interface on the restricted searcher; a null searcher and one
    // lacking that interface end in the same error.
    if (sources.restrictedSearcher == nullptr ||
        FAILED(ComPtr<IUnknown>(sources.restrictedSearcher).As(oneWay)) || !oneWay)
        ThrowGeneric();
    // Inserted after ROADGROUP, so ONE_WAY comes before it in the finished collection.
    provided->InsertFirst(Description(u"ONE_WAY", 1, kAttributeValueInteger),
                          MakeMyUnk<CAttributeEvalInt<CRVOneWayEvaluator>>(
                              MakeMyUnk<CRVOneWayEvaluator>(oneWay, sources.storage)));
}
