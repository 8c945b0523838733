/*
 * Fills one directions stop from the table row its junction came from, with ReadStopFields calling
 * the other readers in turn. The time zone is read before the time windows, because the windows
 * are shifted to local time with the zone index that the first step stored on the stop. The curb
 * approach comes last and is kept only if the arriving edge really ran along the stop's own
 * feature. What is missing from a row is mostly skipped, while wrong value types and failed
 * network calls end the read with an error code.
 */
#include "agents/StopReading.h"

#include "agents/RouteInput.h"
#include "agents/RowValues.h"
#include "agents/SAgentCoreValues.h"
#include "core/CMyDateTime.h"
#include "generator/CDirStopI.h"
#include "host/geodatabase/Tables.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/TraversalResult.h"
#include "network/ReadIntegerFieldValue.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/MessageCatalogue.h"

#include <string>

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;

namespace
{
// Gives -1 for a null table, a failed lookup and an unknown name alike, so callers need only test
// for a negative index.
std::int32_t FieldOf(IClass* table, const char16_t* name)
{
    std::int32_t index = -1;
    if (table == nullptr || FAILED(table->FindField(BstrOwner(name), &index)))
        return -1;
    return index;
}

// Builds the field name of a network attribute: the prefix "Attr_" and an attribute "Minutes" give
// "Attr_Minutes".
std::u16string Prefixed(const char16_t* prefix, const CMyString& name)
{
    return std::u16string(prefix) + name.GetText();
}

// The first traversed edge of the junction in a map.
bool FirstEdge(const CRVResultWrap& wrap,
               const SRVJunctionRecord& junction,
               const SRVKeyMap& map,
               SRVEdgeData* edge)
{
    CRVEdgeList list;
    // An empty list counts as a miss and leaves *edge untouched, so a caller can try a second map
    // with the same variable.
    if (!wrap.CollectEdges(junction.key, map, &list) || list.GetCount() == 0)
        return false;
    *edge = list.GetEdge(0);
    return true;
}

// An integer field of a row: E_FAIL when the table lacks it.
HRESULT ReadNamedInteger(IClass* table, IRowBuffer* row, const char16_t* name, std::int32_t* value)
{
    const std::int32_t index = FieldOf(table, name);
    if (index < 0)
        return E_FAIL;
    // The reader's own error code passes through, so a caller can tell a bad value from a failed
    // lookup.
    return ReadIntegerFieldValue(row, index, value);
}
} // namespace

// Hands hr back unchanged and only adds a message for the two codes it knows, so it can stand
// directly in a return statement.
HRESULT MapStopReadError(SAgentCoreValues& core, HRESULT hr)
{
    if (hr == DIRECTIONS_E_FIELD_MISSING)
        core.RecordMessage(qm::IDS_INSUFFICIENT_STOPS);
    else if (hr == DIRECTIONS_E_BAD_VALUE_TYPE)
        core.RecordMessage(qm::IDS_INVALID_FIELD_VALUE);
    return hr;
}

HRESULT ReadStopFields(SAgentCoreValues& core,
                       IUnknown* networkDataset,
                       ITraversalResult* traversal,
                       CDirStopI& stop,
                       std::int32_t timeUnits,
                       std::int32_t lengthUnits,
                       const CRVResultWrap& wrap,
                       CRVPathCache& pathCache,
                       SRouteTimeData& timing,
                       const SRVJunctionRecord& junction,
                       const SRouteReadOptions& options,
                       bool* waypoint)
{
    // Only these two pointers are checked. The flag is cleared right after, so the caller finds
    // false if a later step fails.
    if (traversal == nullptr || waypoint == nullptr)
        return E_POINTER;
    *waypoint = false;
    // The stop is known by its input row, as its class and the output tables name it.
    stop.SetObjectId(static_cast<std::uint32_t>(junction.key.sourceOid));
    stop.SetInputClassId(static_cast<std::uint32_t>(junction.key.sourceId));

    ComPtr<ITraversalResultSource> source;
    ComPtr<ITable> table;
    ComPtr<IRow> row;
    // Each call needs the pointer that the one before it produced, and the chain stops at the
    // first miss. The test is for S_OK itself, so another success code such as S_FALSE also ends
    // in E_UNEXPECTED.
    if (traversal->get_SourceByID(junction.key.sourceId, source.Put()) != S_OK || !source ||
        source->get_Table(table.Put()) != S_OK || !table ||
        table->GetRow(junction.key.sourceOid, row.Put()) != S_OK || !row)
        return E_UNEXPECTED;

    // A null name means that SetName is not called. With nullNames set, a missing field or a null
    // value gives the text "<Null>" instead.
    const std::int32_t nameField = FieldOf(table.Get(), u"Name");
    const char16_t* name = options.nullNames ? u"<Null>" : nullptr;
    // Declared outside the block below because name may point into the string held here, which has
    // to live until SetName has run.
    VariantOwner nameValue;
    if (nameField >= 0)
    {
        HRESULT hr = row->get_Value(nameField, nameValue.Get());
        if (FAILED(hr))
            return hr;
        // A null BSTR is by COM convention an empty string, so the stop gets an empty name here
        // and not "<Null>".
        if (nameValue->vt == VT_BSTR)
            name = nameValue->bstrVal != nullptr ? nameValue->bstrVal : u"";
        else if (nameValue->vt != VT_EMPTY && nameValue->vt != VT_NULL)
        {
            core.RecordMessage(qm::IDS_INVALID_FIELD_VALUE);
            return DIRECTIONS_E_BAD_VALUE_TYPE;
        }
    }
    if (name != nullptr)
        stop.SetName(name);

    const std::int32_t typeField = FieldOf(table.Get(), u"LocationType");
    std::uint32_t locationType = 0;
    // The location type is optional: if the field is missing or cannot be read, the stop is no
    // waypoint and the read goes on. Only the value 1 makes it one; 0 or 2 does not.
    if (typeField >= 0 &&
        SUCCEEDED(ReadIntegerFieldValue(row.Get(), static_cast<std::uint32_t>(typeField),
                                        &locationType)))
        *waypoint = locationType == 1;

    // Guards both the service time here and the cumulative time further down, so the two are given
    // or left out together.
    const bool times = core.DisplayTime && !core.TimeAttributeName.IsEmpty();
    if (times)
    {
        double service = 0.0;
        ReadMeasureFieldValue(table.Get(), Prefixed(u"Attr_", core.TimeAttributeName).c_str(),
                              timeUnits, row.Get(), &service);
        // Zero and negative values are not stored, so the stop keeps whatever service value it
        // had.
        if (service > 0.0)
            stop.SetValue(kStopValueService, &service);
    }
    // Has to run before the time windows, which ask the stop for the zone index set here.
    HRESULT hr =
        ReadStopTimeZone(core, networkDataset, table.Get(), row.Get(), wrap, junction, stop);
    if (FAILED(hr))
        return hr;
    if (core.UseTimeWindows)
    {
        // The query stays null without a dataset or without the interface. That is no error: the
        // windows are then taken as they stand in the row.
        ComPtr<INetworkQuery2> query;
        if (networkDataset != nullptr)
            networkDataset->QueryInterface(IidOf<INetworkQuery2>(), query.PutVoid());
        // The windows are treated as UTC only if both flags hold; with either one off they are not
        // converted.
        hr = ReadStopTimeWindows(core, stop, table.Get(), row.Get(), query.Get(), timeUnits,
                                 timing.timeZones && timing.solverFlag);
        if (FAILED(hr))
            return hr;
    }
    ReadStopArriveTimes(timing, stop, row.Get());
    // The stay is read back from the stop, so this follows the steps above that write to the stop.
    if (times)
        AddCumulativeAttributeValue(pathCache, core.TimeAttributeName.GetText(),
                                    stop.GetValue(kStopValueStay));

    // Sums the positive lengths spent at the stop: an "Attr_" value of 120 and a "Wait_" value of
    // 30 give 150, while 120 and -5 give 120.
    double extra = 0.0;
    if (core.HasLengthAttribute && !core.LengthAttributeName.IsEmpty())
    {
        for (const char16_t* prefix : {u"Attr_", u"Wait_"})
        {
            double value = 0.0;
            ReadMeasureFieldValue(table.Get(), Prefixed(prefix, core.LengthAttributeName).c_str(),
                                  lengthUnits, row.Get(), &value);
            if (value > 0.0)
                extra += value;
        }
        AddCumulativeAttributeValue(pathCache, core.LengthAttributeName.GetText(), extra);
    }
    // Set even without a length attribute; the stop then gets an extra length of 0.
    stop.SetExtraLength(&extra);
    if (junction.hasPoint != 0)
    {
        const SPointF64 point{junction.x, junction.y};
        stop.SetLocation(&point);
    }
    return ReadStopCurbApproach(core, traversal, networkDataset, table.Get(), row.Get(), stop, wrap,
                                junction, options);
}

// Sets the time window and, independently of it, the wait and violation times. A row without
// usable dates is no error, and the result is S_OK on every path.
HRESULT ReadStopTimeWindows(SAgentCoreValues& core,
                            CDirStopI& stop,
                            IClass* /*table*/,
                            IRowBuffer* row,
                            INetworkQuery2* query,
                            std::int32_t timeUnits,
                            bool windowsInUtc)
{
    double start = 0.0;
    double end = 0.0;
    // Both dates must be readable. With only a start or only an end the stop gets no window at
    // all.
    if (SUCCEEDED(ReadDateFieldValue(u"TimeWindowStart", row, &start)) &&
        SUCCEEDED(ReadDateFieldValue(u"TimeWindowEnd", row, &end)))
    {
        std::uint32_t zone = 0;
        if (windowsInUtc && query != nullptr && stop.GetTimeZoneIndex(zone) != 0)
        {
            // Both ends are converted into temporaries first, so a failure on the second cannot
            // leave a window with a local start and a UTC end.
            double localStart = start;
            double localEnd = end;
            if (SUCCEEDED(query->UtcToLocal(static_cast<std::int32_t>(zone), start, &localStart)) &&
                SUCCEEDED(query->UtcToLocal(static_cast<std::int32_t>(zone), end, &localEnd)))
            {
                start = localStart;
                end = localEnd;
            }
        }
        const CMyDateTime from(start);
        const CMyDateTime to(end);
        stop.SetTimeWindow(&from, &to);
    }
    if (!core.TimeAttributeName.IsEmpty())
    {
        // The table is reached through the row itself, not through the parameter. It stays null if
        // the row offers no IRow or names no table.
        ComPtr<IClass> table;
        ComPtr<IRow> asRow;
        if (row != nullptr && SUCCEEDED(row->QueryInterface(IidOf<IRow>(), asRow.PutVoid())) &&
            asRow)
        {
            ComPtr<ITable> owner;
            if (SUCCEEDED(asRow->get_Table(owner.Put())) && owner)
                owner.As(table);
        }
        // The two arrays are paired by index, so an entry added to one needs its partner in the
        // other and a higher loop bound.
        const std::uint32_t kinds[] = {kStopValueWait, kStopValueViolation};
        const char16_t* prefixes[] = {u"Wait_", u"Violation_"};
        for (int i = 0; i < 2; ++i)
        {
            double value = 0.0;
            ReadMeasureFieldValue(table.Get(), Prefixed(prefixes[i], core.TimeAttributeName).c_str(),
                                  timeUnits, row, &value);
            if (value > 0.0)
                stop.SetValue(kinds[i], &value);
        }
    }
    return S_OK;
}

// Takes the zone from a network edge at the stop. If the stop's feature has a junction element,
// the first edge of that junction is used; otherwise it is the edge the route traversed. The edges
// in the from-junction map are tried before those in the to-junction map.
HRESULT ReadStopTimeZone(SAgentCoreValues& /*core*/,
                         IUnknown* networkDataset,
                         IClass* table,
                         IRowBuffer* row,
                         const CRVResultWrap& wrap,
                         const SRVJunctionRecord& junction,
                         CDirStopI& stop)
{
    SRVEdgeData edge;
    // A stop without a traversed edge has no zone to take; the route is still read.
    if (!FirstEdge(wrap, junction, wrap.GetFromJunctionMap(), &edge) &&
        !FirstEdge(wrap, junction, wrap.GetToJunctionMap(), &edge))
        return S_OK;
    ComPtr<INetworkQuery2> query;
    // Checked only once an edge has been found, so a stop without one succeeds even with no
    // dataset.
    if (networkDataset == nullptr ||
        FAILED(networkDataset->QueryInterface(IidOf<INetworkQuery2>(), query.PutVoid())) || !query)
        return E_NOINTERFACE;
    std::int32_t oid = 0;
    std::int32_t sourceId = 0;
    // Here, unlike in the curb approach, every failure to read the two fields becomes E_FAIL,
    // whatever the reader returned.
    if (FAILED(ReadNamedInteger(table, row, u"SourceOID", &oid)) ||
        FAILED(ReadNamedInteger(table, row, u"SourceID", &sourceId)))
        return E_FAIL;
    ComPtr<IEnumNetworkElement> elements;
    HRESULT hr = query->ElementsOfFeature(sourceId, oid, elements.Put());
    if (FAILED(hr))
        return hr;
    std::int32_t junctionEid = -1;
    std::int32_t eid = 0;
    std::int32_t type = 0;
    // Stops at the first junction: for the elements edge 12, junction 7, junction 9 the result is
    // 7. With no junction, or no enumerator, junctionEid stays -1 and the traversed edge is used.
    while (elements && elements->Next(&eid, &type) == S_OK)
    {
        if (type == kElementJunction)
        {
            junctionEid = eid;
            break;
        }
    }
    // An edge object made ahead, because both branches below fill an existing object instead of
    // returning a new one.
    ComPtr<INetworkElement> made;
    ComPtr<INetworkEdge> edgeElement;
    if (FAILED(hr = query->CreateNetworkElement(kElementEdge, made.Put())) ||
        FAILED(hr = made.As(edgeElement)))
        return hr;
    if (junctionEid >= 0)
    {
        ComPtr<INetworkElement> madeJunction;
        ComPtr<INetworkJunction> at;
        std::int32_t count = 0;
        if (FAILED(hr = query->CreateNetworkElement(kElementJunction, madeJunction.Put())) ||
            FAILED(hr = madeJunction.As(at)) || FAILED(hr = query->QueryJunction(junctionEid, at.Get())) ||
            FAILED(hr = at->get_EdgeCount(&count)))
            return hr;
        // The query below asks for the edge at index 0, so the junction needs at least one.
        if (count <= 0)
            return E_FAIL;
        if (FAILED(hr = at->QueryEdge(0, VARIANT_TRUE, edgeElement.Get())))
            return hr;
    }
    else if (FAILED(hr = query->QueryEdge(edge.key.elementId, kEdgeAlong, edgeElement.Get())))
    {
        return hr;
    }
    // A zone that cannot be found is no failure: the stop simply gets no index, and its windows
    // are then not converted.
    std::int32_t zone = -1;
    if (query->get_TimeZoneIndex(edgeElement.Get(), &zone) == S_OK && zone >= 0)
        stop.SetTimeZoneIndex(static_cast<std::uint32_t>(zone));
    return S_OK;
}

// Only edgeSourceId is translated, from the traversal's numbering to the network's; stopSourceId
// is compared as given, so the two cannot be swapped. A source without a counterpart gives false
// with S_OK.
HRESULT IsSameNetworkSource(SAgentCoreValues& core,
                            ITraversalResult* traversal,
                            IUnknown* networkDataset,
                            std::int32_t stopSourceId,
                            std::int32_t edgeSourceId,
                            bool* same)
{
    *same = false;
    bool found = false;
    std::int32_t networkSource = -1;
    const HRESULT hr =
        MapTraversalSource(core, traversal, networkDataset, edgeSourceId, &found, &networkSource);
    if (FAILED(hr))
        return hr;
    *same = found && networkSource == stopSourceId;
    return S_OK;
}

// The answer is given in the negative: true means that the arriving edge does not run along the
// stop's feature. A stop with no arriving edge gives false, so its curb approach is kept.
HRESULT IsStopOnArrivingEdge(SAgentCoreValues& core,
                             ITraversalResult* traversal,
                             IUnknown* networkDataset,
                             const CRVResultWrap& wrap,
                             const SRVJunctionRecord& junction,
                             IClass* table,
                             IRowBuffer* row,
                             const SRouteReadOptions& options,
                             bool* notOnEdge)
{
    *notOnEdge = false;
    SRVEdgeData edge;
    if (!FirstEdge(wrap, junction, wrap.GetToJunctionMap(), &edge))
        return S_OK;
    std::int32_t sourceId = 0;
    std::int32_t oid = 0;
    HRESULT hr = ReadNamedInteger(table, row, u"SourceID", &sourceId);
    if (SUCCEEDED(hr))
        hr = ReadNamedInteger(table, row, u"SourceOID", &oid);
    // The option decides only whether a message is recorded; the code returned is the same either
    // way.
    if (FAILED(hr))
        return options.valueMessages ? MapStopReadError(core, hr) : hr;
    // Source, feature and a real stretch of travel must all agree. On the stop's own feature, an
    // edge from 20 to 60 counts as arriving there, while one from 40 to 40 has no length and sets
    // notOnEdge.
    bool same = false;
    if (FAILED(hr = IsSameNetworkSource(core, traversal, networkDataset, sourceId,
                                        edge.key.sourceId, &same)))
        return hr;
    *notOnEdge = !(same && edge.key.sourceOid == oid && edge.fromPosition != edge.toPosition);
    return S_OK;
}

HRESULT ReadStopCurbApproach(SAgentCoreValues& core,
                             ITraversalResult* traversal,
                             IUnknown* networkDataset,
                             IClass* table,
                             IRowBuffer* row,
                             CDirStopI& stop,
                             const CRVResultWrap& wrap,
                             const SRVJunctionRecord& junction,
                             const SRouteReadOptions& options)
{
    const std::int32_t fields[] = {FieldOf(table, u"ArriveCurbApproach"),
                                   FieldOf(table, u"DepartCurbApproach")};
    // Both fields are required, even though one value is enough to decide; without either of them
    // the stop is left alone.
    if (fields[0] < 0 || fields[1] < 0)
        return S_OK;
    bool decided = false;
    std::uint32_t approach = 0;
    for (const std::int32_t field : fields)
    {
        VariantOwner value;
        HRESULT hr = row->get_Value(field, value.Get());
        if (FAILED(hr))
            return hr;
        // The first integer wins, arrival before departure. A null arrival with a departure of 2
        // gives 2, and an arrival of 0 already ends the search. Values of other types are passed
        // over.
        if (value->vt == VT_I2 || value->vt == VT_I4)
        {
            const std::int32_t v = value->vt == VT_I2 ? value->iVal : value->lVal;
            // Only 1 and 2 are kept; another number, such as 3, becomes 0.
            approach = v == 1 ? 1u : v == 2 ? 2u : 0u;
            decided = true;
            break;
        }
    }
    // No value at all leaves the stop's approach unset, which differs from storing 0.
    if (!decided)
        return S_OK;
    bool notOnEdge = false;
    const HRESULT hr = IsStopOnArrivingEdge(core, traversal, networkDataset, wrap, junction, table,
                                            row, options, &notOnEdge);
    if (FAILED(hr))
        return hr;
    // A side of the street means nothing if the route did not come along the stop's street, so the
    // value read is replaced by 0.
    if (notOnEdge)
        approach = 0;
    stop.SetCurbApproach(approach);
    return S_OK;
}
