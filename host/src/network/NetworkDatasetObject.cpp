/*
 * Answers calls on a network dataset from the loaded NetworkData the object shares, without
 * changing it. Getters that hand out an object test the out pointer, set it to null, check the
 * index if there is one, then build the result inside RunAtBoundary. An index out of range is
 * E_INVALIDARG, while an unknown name or source id is S_FALSE with a null result. For queries, a
 * caller makes an element with CreateNetworkElement and has QueryEdge, QueryJunction or QueryTurn
 * load it by id. get_TimeZoneIndex gives the zone index that UtcToLocal and LocalToUtc take, and
 * both of these go through ShiftByZone to ICU.
 */
#include "network/NetworkDatasetObject.h"

#include "AutomationOwners.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "network/ForwardStar.h"
#include "network/NetworkElements.h"
#include "network/NetworkSchema.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <unicode/ucal.h>

namespace rovadel::host::network
{
namespace
{
using rovadel::com::PutOut;
using rovadel::com::RunAtBoundary;

// Null reads as the empty string, which is a valid BSTR value. The length comes from the BSTR
// itself, so embedded nulls are kept. The view owns nothing and must not outlive the text.
std::u16string_view View(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// 1 January 1970 as an OLE date: days counted from 30 December 1899.
constexpr double kUnixEpochAsOleDate = 25569.0;
// 24 * 60 * 60 * 1000; a double, so that fractions of a day survive the division by it.
constexpr double kMillisecondsPerDay = 86400000.0;

// Lets unique_ptr release an ICU calendar, so that each early return below closes it.
struct CalendarCloser
{
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};
using CalendarHandle = std::unique_ptr<UCalendar, CalendarCloser>;

// A calendar in the ICU zone of a time-zone index, or null. Through ICU's C interface, which the
// process reaches without linking ICU's i18n library (the platform loads it on first use).
CalendarHandle ZoneOf(const NetworkData& data, std::int32_t zone)
{
    // The index is a key stored beside the zone id, not a position in the list, hence the search.
    for (const auto& [index, id] : data.description.timeZones)
        if (index == zone)
        {
            // ICU calls return at once when status already holds a failure, so it must start as
            // U_ZERO_ERROR.
            UErrorCode status = U_ZERO_ERROR;
            CalendarHandle calendar(ucal_open(id.data(), static_cast<int32_t>(id.size()), "",
                                              UCAL_GREGORIAN, &status));
            if (!calendar || U_FAILURE(status))
                return nullptr;
            // ICU takes a zone it does not know for its unknown zone (a longer name is another).
            constexpr std::u16string_view kUnknown = u"" UCAL_UNKNOWN_ZONE_ID;
            // Room for the unknown zone's name and a terminator. A name one unit longer still
            // fits, unterminated, and ICU only warns of that; anything longer overflows. Either
            // way it can't be the unknown zone.
            UChar name[kUnknown.size() + 1];
            const int32_t n = ucal_getTimeZoneID(calendar.get(), name, std::size(name), &status);
            // Must come before the U_FAILURE test, which counts an overflow as a failure and would
            // turn down valid zones with long names.
            if (status == U_BUFFER_OVERFLOW_ERROR)
                return calendar;
            // The comparison uses the length ICU returned, so it does not depend on a terminator.
            if (U_FAILURE(status) ||
                std::u16string_view(name, static_cast<std::size_t>(n)) == kUnknown)
                return nullptr;
            return calendar;
        }
    // The network lists no such index; ShiftByZone answers E_INVALIDARG for it.
    return nullptr;
}

// time (an OLE date) moved by the zone's offset at that time: from local time to UTC when
// fromLocal, else from UTC to local time. E_INVALIDARG for a zone the network does not know.
HRESULT
ShiftByZone(const NetworkData& data, std::int32_t zone, double time, bool fromLocal, double* out)
{
    // On this and the failures below, *out is left as it was: it is written only when the shift
    // succeeds.
    if (out == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            CalendarHandle calendar = ZoneOf(data, zone);
            if (!calendar)
                return E_INVALIDARG;
            // Days since 1970 in milliseconds: 25570.5 gives 1.5 * 86400000 = 129600000, noon on 2
            // January 1970. For a local time this is the wall clock read as if it were UTC, which
            // is the form ucal_getTimeZoneOffsetFromLocal expects.
            const UDate at = (time - kUnixEpochAsOleDate) * kMillisecondsPerDay;
            int32_t raw = 0;
            int32_t dst = 0;
            UErrorCode status = U_ZERO_ERROR;
            // Both branches below read the offset at the moment set here, so the calendar must be
            // set first.
            ucal_setMillis(calendar.get(), at, &status);
            // A local time that a change of offset skips is read with the offset before the
            // change, one it repeats with the offset after it, as ICU's zones read local times.
            if (fromLocal)
                ucal_getTimeZoneOffsetFromLocal(calendar.get(), UCAL_TZ_LOCAL_FORMER,
                                                UCAL_TZ_LOCAL_LATTER, &raw, &dst, &status);
            else
            {
                // From UTC the moment is unambiguous, so the calendar's own fields give the
                // offset: the zone's standard offset here, the daylight saving part next.
                raw = ucal_get(calendar.get(), UCAL_ZONE_OFFSET, &status);
                dst = ucal_get(calendar.get(), UCAL_DST_OFFSET, &status);
            }
            // One test covers the ICU calls above, since a failure in status makes the later ones
            // do nothing and stays there.
            if (U_FAILURE(status))
                return E_FAIL;
            // Offsets are in milliseconds, positive east of Greenwich. With raw 3600000 and dst
            // 3600000 the offset is 7200000 / 86400000, a twelfth of a day: 12:00 UTC becomes
            // 14:00 local, and 14:00 local goes back to 12:00.
            const double offset = (static_cast<double>(raw) + dst) / kMillisecondsPerDay;
            *out = fromLocal ? time - offset : time + offset;
            return S_OK;
        });
}
} // namespace

// Tries the base class first, then the two interface families whose older member the class's base
// list does not name: INetworkDataset beside INetworkDatasetMode, and INetworkQuery beside
// INetworkQuery2. Without these offers a client asking for the older interface would depend on the
// base class finding it.
void* NetworkDatasetObject::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    if (void* p = Offer<INetworkDataset, INetworkDatasetMode>(iid))
        return p;
    // The last attempt, so its answer is final, null included.
    return Offer<INetworkQuery, INetworkQuery2>(iid);
}

// ---- the dataset
// ---------------------------------------------------------------------------------

HRESULT NetworkDatasetObject::get_Name(BSTR* name)
{
    return PutText(name, m_data->description.name);
}

// The upper bound of get_Attribute's index: valid ones run from 0 to the count less one.
HRESULT NetworkDatasetObject::get_AttributeCount(std::int32_t* count)
{
    return PutOut(count, static_cast<std::int32_t>(m_data->description.attributes.size()));
}

// The index is a position in the description's list, not the attribute's id.
HRESULT NetworkDatasetObject::get_Attribute(std::int32_t index, INetworkAttribute** attribute)
{
    if (attribute == nullptr)
        return E_POINTER;
    *attribute = nullptr;
    const auto& all = m_data->description.attributes;
    // The sign is tested first, so the cast to an unsigned size sees only 0 or more.
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        return E_INVALIDARG;
    return RunAtBoundary(
        [&]
        { return MakeAttribute(m_data, all[static_cast<std::size_t>(index)]).CopyTo(attribute); });
}

// An unknown name is S_FALSE, which SUCCEEDED accepts, so callers must test the pointer as well. A
// null name is looked up as an empty one.
HRESULT NetworkDatasetObject::get_AttributeByName(BSTR name, INetworkAttribute** attribute)
{
    if (attribute == nullptr)
        return E_POINTER;
    *attribute = nullptr;
    return RunAtBoundary(
        [&]
        {
            const AttributeDescription* a = m_data->AttributeByName(View(name));
            return a == nullptr ? S_FALSE : MakeAttribute(m_data, *a).CopyTo(attribute);
        });
}

HRESULT NetworkDatasetObject::get_SourceCount(std::int32_t* count)
{
    return PutOut(count, static_cast<std::int32_t>(m_data->description.sources.size()));
}

// Takes a position in the list, not a source id; get_SourceByID takes the id that elements and
// features refer to.
HRESULT NetworkDatasetObject::get_Source(std::int32_t index, INetworkSource** source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    const auto& all = m_data->description.sources;
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        return E_INVALIDARG;
    return RunAtBoundary(
        [&] { return MakeSource(m_data, all[static_cast<std::size_t>(index)]).CopyTo(source); });
}

HRESULT NetworkDatasetObject::get_SourceByName(BSTR name, INetworkSource** source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    return RunAtBoundary(
        [&]
        {
            const SourceDescription* s = m_data->SourceByName(View(name));
            return s == nullptr ? S_FALSE : MakeSource(m_data, *s).CopyTo(source);
        });
}

// Ids need not follow the list's order, so the source is searched for by id. An unknown one gives
// S_FALSE and null.
HRESULT NetworkDatasetObject::get_SourceByID(std::int32_t id, INetworkSource** source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    return RunAtBoundary(
        [&]
        {
            const SourceDescription* s = m_data->SourceById(id);
            return s == nullptr ? S_FALSE : MakeSource(m_data, *s).CopyTo(source);
        });
}

// A network without directions gives S_OK and null, unlike the lookups by name, which answer
// S_FALSE.
HRESULT NetworkDatasetObject::get_Directions(INetworkDirections** directions)
{
    if (directions == nullptr)
        return E_POINTER;
    *directions = nullptr;
    return RunAtBoundary(
        [&]
        {
            ComPtr<INetworkDirections> d = MakeDirections(m_data);
            return d ? d.CopyTo(directions) : S_OK;
        });
}

// The name may be empty; get_TimeZoneIndex then answers that there is no zone.
HRESULT NetworkDatasetObject::get_TimeZoneAttributeName(BSTR* name)
{
    return PutText(name, m_data->description.timeZoneAttribute);
}

// Judged by the sources, not the topology: a network with a turn source but no turns still answers
// true, while get_ElementCount gives 0 for turns.
HRESULT NetworkDatasetObject::get_SupportsTurns(VARIANT_BOOL* supports)
{
    const auto& sources = m_data->description.sources;
    const bool turns =
        std::any_of(sources.begin(), sources.end(),
                    [](const SourceDescription& s) { return s.elementType == kElementTurn; });
    // VARIANT_TRUE is -1, not 1, so the bool is mapped rather than cast.
    return PutOut(supports, static_cast<VARIANT_BOOL>(turns ? VARIANT_TRUE : VARIANT_FALSE));
}

HRESULT NetworkDatasetObject::get_Mode(std::int32_t* mode)
{
    return PutOut(mode, m_data->description.mode);
}

// ---- the query
// -----------------------------------------------------------------------------------

HRESULT NetworkDatasetObject::CreateNetworkElement(std::int32_t type, INetworkElement** element)
{
    if (element == nullptr)
        return E_POINTER;
    *element = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // The element is given the network but no id. The matching Query method loads it
            // afterwards, and one element can be loaded again and again without a new object for
            // each id.
            switch (type)
            {
            case kElementEdge:
                return MakeObject<EdgeElement>(m_data).As<INetworkElement>().CopyTo(element);
            case kElementJunction:
                return MakeObject<JunctionElement>(m_data).As<INetworkElement>().CopyTo(element);
            case kElementTurn:
                return MakeObject<TurnElement>(m_data).As<INetworkElement>().CopyTo(element);
            default:
                return E_INVALIDARG;
            }
        });
}

// Fills the caller's element instead of making one. AsEdge looks for the host's EdgeElement behind
// the interface; when it gives null the call is E_INVALIDARG, otherwise Load's result is returned
// as it is.
HRESULT
NetworkDatasetObject::QueryEdge(std::int32_t eid, std::int32_t direction, INetworkEdge* edge)
{
    if (edge == nullptr)
        return E_POINTER;
    EdgeElement* e = AsEdge(edge);
    return e == nullptr ? E_INVALIDARG : e->Load(eid, direction);
}

// As QueryEdge, but a junction has no direction to load.
HRESULT NetworkDatasetObject::QueryJunction(std::int32_t eid, INetworkJunction* junction)
{
    if (junction == nullptr)
        return E_POINTER;
    JunctionElement* j = AsJunction(junction);
    return j == nullptr ? E_INVALIDARG : j->Load(eid);
}

// As QueryJunction, for an element that CreateNetworkElement made with the turn type.
HRESULT NetworkDatasetObject::QueryTurn(std::int32_t eid, INetworkTurn* turn)
{
    if (turn == nullptr)
        return E_POINTER;
    TurnElement* t = AsTurn(turn);
    return t == nullptr ? E_INVALIDARG : t->Load(eid);
}

// Makes a new searcher at each call, so that two searches over one dataset need not share one.
HRESULT NetworkDatasetObject::CreateForwardStar(INetworkForwardStar** searcher)
{
    if (searcher == nullptr)
        return E_POINTER;
    *searcher = nullptr;
    return RunAtBoundary(
        [&] { return MakeObject<ForwardStar>(m_data).As<INetworkForwardStar>().CopyTo(searcher); });
}

// Makes the adjacencies object separately from the searcher, so a caller can keep one and use it
// for many searches.
HRESULT NetworkDatasetObject::CreateForwardStarAdjacencies(INetworkAdjacencies** result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    return RunAtBoundary(
        [&] { return MakeObject<Adjacencies>(m_data).As<INetworkAdjacencies>().CopyTo(result); });
}

// Counts the elements of the loaded topology, not the source features: one feature can stand
// behind several edges.
HRESULT NetworkDatasetObject::get_ElementCount(std::int32_t type, std::int32_t* count)
{
    const Topology& t = m_data->topology;
    switch (type)
    {
    case kElementEdge:
        return PutOut(count, static_cast<std::int32_t>(t.edges.size()));
    case kElementJunction:
        return PutOut(count, static_cast<std::int32_t>(t.junctions.size()));
    case kElementTurn:
        return PutOut(count, static_cast<std::int32_t>(t.turns.size()));
    default:
        // With an unknown type a null pointer is reported first, as elsewhere; otherwise count is
        // left unwritten.
        return count == nullptr ? E_POINTER : E_INVALIDARG;
    }
}

// Lists the topology elements recorded for one feature, which is named by its source and object id
// together, since object ids repeat between sources.
HRESULT NetworkDatasetObject::ElementsOfFeature(std::int32_t sourceId,
                                                std::int32_t oid,
                                                IEnumNetworkElement** elements)
{
    if (elements == nullptr)
        return E_POINTER;
    *elements = nullptr;
    return RunAtBoundary(
        [&]
        {
            return MakeObject<ElementList>(m_data->topology.featureElements.Of(sourceId, oid))
                .As<IEnumNetworkElement>()
                .CopyTo(elements);
        });
}

// S_OK comes only with an index the network lists. With no zone attribute, or a value that matches
// no zone, the answer is S_FALSE and -1; a failed read of the attribute returns its own error,
// also with -1.
HRESULT NetworkDatasetObject::get_TimeZoneIndex(INetworkElement* element, std::int32_t* zone)
{
    if (element == nullptr || zone == nullptr)
        return E_POINTER;
    *zone = -1;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            const AttributeDescription* a =
                m_data->AttributeByName(m_data->description.timeZoneAttribute);
            // The empty name is tested too, so that a network naming no zone attribute has none
            // whatever the lookup gave.
            if (m_data->description.timeZoneAttribute.empty() || a == nullptr)
                return S_FALSE;
            detail::VariantOwner v;
            // Read through the interface, so the element's own implementation supplies the value.
            const HRESULT hr = element->get_AttributeValue(a->id, v.Get());
            if (FAILED(hr))
                return hr;
            // Stays -1 for a value of another type, such as null or text, and is then looked up
            // like the rest.
            std::int32_t index = -1;
            if (v->vt == VT_I4)
                index = v->lVal;
            else if (v->vt == VT_R8 || v->vt == VT_R4)
            {
                // A number outside the range of the indexes is no zone.
                const double number = v->vt == VT_R8 ? v->dblVal : v->fltVal;
                // The range is tested before the cast because converting a double that does not
                // fit is undefined in C++. NaN fails both comparisons and leaves -1. The cast
                // drops the fraction: 3.7 gives 3.
                if (number >= -2147483648.0 && number < 2147483648.0)
                    index = static_cast<std::int32_t>(number);
            }
            // Only an index with a zone behind it is handed out, as UtcToLocal and LocalToUtc
            // refuse the others.
            for (const auto& [known, id] : m_data->description.timeZones)
                if (known == index)
                {
                    *zone = index;
                    return S_OK;
                }
            return S_FALSE;
        });
}

HRESULT NetworkDatasetObject::UtcToLocal(std::int32_t zone, double utc, double* local)
{
    return ShiftByZone(*m_data, zone, utc, false, local);
}

// Not an exact inverse of UtcToLocal around a change of offset: a repeated local hour stands for
// two UTC times, and only one of them can come back.
HRESULT NetworkDatasetObject::LocalToUtc(std::int32_t zone, double local, double* utc)
{
    return ShiftByZone(*m_data, zone, local, true, utc);
}

// ---- stamp, spatial reference, extent
// ------------------------------------------------------------

HRESULT NetworkDatasetObject::get_Stamp(std::int32_t* stamp)
{
    return PutOut(stamp, m_data->stamp);
}

// A network without a reference gives S_OK and null.
HRESULT NetworkDatasetObject::get_SpatialReference(ISpatialReference** reference)
{
    if (reference == nullptr)
        return E_POINTER;
    *reference = nullptr;
    return m_data->reference ? m_data->reference.CopyTo(reference) : S_OK;
}

// Worked out anew at each call by walking the junctions and the points of the edges, so its cost
// grows with the network. A network without junctions gives S_OK and null.
HRESULT NetworkDatasetObject::get_Extent(IEnvelope** extent)
{
    if (extent == nullptr)
        return E_POINTER;
    *extent = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            const Topology& t = m_data->topology;
            if (t.junctions.empty())
                return S_OK;
            // Starting from infinities lets the first point set all four bounds: any finite value
            // is below +infinity and above -infinity.
            double xmin = std::numeric_limits<double>::infinity();
            double ymin = xmin;
            double xmax = -xmin;
            double ymax = -xmin;
            auto take = [&](const XY& p)
            {
                xmin = std::min(xmin, p.x);
                ymin = std::min(ymin, p.y);
                xmax = std::max(xmax, p.x);
                ymax = std::max(ymax, p.y);
            };
            for (const ModelJunction& j : t.junctions)
                take(j.point);
            // Edges can bend outside the box of their junctions. With junctions at (0, 0) and (10,
            // 0) and an edge point at (5, 3), ymax is 3 rather than 0.
            for (const ModelEdge& e : t.edges)
                for (const XY& p : e.points)
                    take(p);
            ComPtr<IEnvelope> envelope = NewEnvelope();
            HRESULT hr = envelope->PutCoords(xmin, ymin, xmax, ymax);
            // The reference is set only once the coordinates are in; either failure returns below
            // with *extent still null.
            if (SUCCEEDED(hr))
                hr = envelope->putref_SpatialReference(m_data->reference.Get());
            if (FAILED(hr))
                return hr;
            return envelope.CopyTo(extent);
        });
}

// ---- the source classes
// --------------------------------------------------------------------------

HRESULT NetworkDatasetObject::OpenSourceClass(std::u16string_view name,
                                              IFeatureClass** featureClass)
{
    // Classes are opened through the workspace's feature interface; one that lacks it can't supply
    // them.
    auto features = m_data->workspace.As<IFeatureWorkspace>();
    if (!features)
        return E_NOINTERFACE;
    // The temporary BSTR lives until OpenFeatureClass returns, so it need only be valid for the
    // call.
    return RunAtBoundary(
        [&] { return features->OpenFeatureClass(detail::BstrOwner(name), featureClass); });
}

// Each source stands for one class, so the counts agree and an index means the same source in
// get_Class and get_Source.
HRESULT NetworkDatasetObject::get_ClassCount(std::int32_t* count) { return get_SourceCount(count); }

HRESULT NetworkDatasetObject::get_Class(std::int32_t index, IFeatureClass** featureClass)
{
    if (featureClass == nullptr)
        return E_POINTER;
    *featureClass = nullptr;
    const auto& all = m_data->description.sources;
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        return E_INVALIDARG;
    // The class is looked up in the workspace at each call, so this can fail even for a valid
    // index.
    return OpenSourceClass(all[static_cast<std::size_t>(index)].name, featureClass);
}

HRESULT NetworkDatasetObject::get_ClassByName(BSTR name, IFeatureClass** featureClass)
{
    if (featureClass == nullptr)
        return E_POINTER;
    *featureClass = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            const SourceDescription* s = m_data->SourceByName(View(name));
            // Opens by the name the description holds, not the caller's text, which only served to
            // find the source.
            return s == nullptr ? S_FALSE : OpenSourceClass(s->name, featureClass);
        });
}

// ---- dataset and copy faces
// ----------------------------------------------------------------------

HRESULT NetworkDatasetObject::get_Type(std::int32_t* type)
{
    return PutOut(type, kDatasetNetworkDataset);
}

HRESULT NetworkDatasetObject::get_Workspace(IWorkspace** workspace)
{
    if (workspace == nullptr)
        return E_POINTER;
    *workspace = nullptr;
    return m_data->workspace.CopyTo(workspace);
}

// Nulls the out pointer even though no copy is made, so a caller that ignores the result does not
// use a stray pointer. A null pointer is tolerated.
HRESULT NetworkDatasetObject::Clone(IClone** copy)
{
    if (copy != nullptr)
        *copy = nullptr;
    return E_NOTIMPL;
}

HRESULT NetworkDatasetObject::Assign(IClone*) { return E_NOTIMPL; }

// Equality is by network, not by object: one dataset loaded twice has two NetworkData but the same
// path and name, and so is equal. The path must match exactly, the name ignoring case. An object
// of another class is unequal with S_OK, while null is E_POINTER.
HRESULT NetworkDatasetObject::IsEqual(IClone* other, VARIANT_BOOL* equal)
{
    if (other == nullptr || equal == nullptr)
        return E_POINTER;
    // Gives null for an IClone that is not a NetworkDatasetObject, which the test below must check
    // before reading its data.
    const auto* that = dynamic_cast<NetworkDatasetObject*>(other);
    const bool same =
        that != nullptr && (that->m_data == m_data ||
                            (that->m_data->workspacePath == m_data->workspacePath &&
                             SameName(that->m_data->description.name, m_data->description.name)));
    *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// True only for this very object. Here a null other is allowed: the cast gives null, which is
// never this, so the answer is false.
HRESULT NetworkDatasetObject::IsIdentical(IClone* other, VARIANT_BOOL* identical)
{
    if (identical == nullptr)
        return E_POINTER;
    *identical = dynamic_cast<NetworkDatasetObject*>(other) == this ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// ---- geometry
// ------------------------------------------------------------------------------------

HRESULT
NetworkDatasetObject::get_ElementGeometry(std::int32_t type, std::int32_t eid, IGeometry** shape)
{
    if (shape == nullptr)
        return E_POINTER;
    *shape = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // An edge or a junction fills one part, so there is just the one.
            std::vector<std::vector<Vertex>> parts(1);
            std::int32_t geometryType = kGeometryPolyline;
            // The lookup is part of the condition, so an unknown id falls through to E_INVALIDARG,
            // as do turns, which have no shape here.
            if (type == kElementEdge && m_data->topology.Edge(eid) != nullptr)
            {
                // Points go in the order the edge stores them; no direction of travel is taken.
                for (const XY& p : m_data->topology.Edge(eid)->points)
                    parts[0].push_back(Vertex{p.x, p.y});
            }
            else if (type == kElementJunction && m_data->topology.Junction(eid) != nullptr)
            {
                const XY& p = m_data->topology.Junction(eid)->point;
                parts[0].push_back(Vertex{p.x, p.y});
                geometryType = kGeometryPoint;
            }
            else
                return E_INVALIDARG;
            return BuildGeometry(geometryType, parts, false, false, m_data->reference.Get(), shape);
        });
}

// Only reports the network's setting: get_ElementGeometry answers whatever it says.
HRESULT NetworkDatasetObject::get_UseElementGeometry(VARIANT_BOOL* use)
{
    return PutOut(use, static_cast<VARIANT_BOOL>(
                           m_data->description.elementGeometry ? VARIANT_TRUE : VARIANT_FALSE));
}
} // namespace rovadel::host::network
