/*
 * Keeps the id, name, summary and maneuver list of one route, hands them out through getters and
 * moves them through a stream form and an XML form. The list is made on demand: counting, indexing
 * and adding first call EnsureCompactDirectionArray, after which they use m_fields.directions
 * without a null test. The writers do not create it and must cope with its absence. The setters
 * and AddDirection raise m_dirty once their change is made, and the two read methods fill a record
 * given by the caller instead of m_fields.
 */
#include "RVCompactStreetDirections.h"

#include "ResultPersistence.h"
#include "com/ClassIds.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/OutParams.h"
#include "platform/qm/Stream.h"


namespace rovadel::com
{
namespace
{
constexpr ConstBstr kRouteId(u"RouteID");
constexpr ConstBstr kRouteName(u"RouteName");
constexpr ConstBstr kSummary(u"Summary");
constexpr ConstBstr kDirections(u"Directions");
// The types the summary and the maneuvers' array are read as when their elements record none.
constexpr ConstBstr kSummaryType(u"RVCompactStreetDirectionSummary");
constexpr ConstBstr kDirectionsType(u"ArrayOfRVCompactStreetDirection");
} // namespace

// The array is kept in m_fields, so later calls reuse it. A getter can therefore change what is
// written: after get_DirectionCount on a new object an empty array is held, and WriteXml adds a
// "Directions" element that it would have left out before. m_dirty is not touched by this.
HRESULT RVCompactStreetDirections::EnsureCompactDirectionArray()
{
    if (m_fields.directions)
        return S_OK;
    return CreateRunningObject(CLSID_RVCompactStreetDirectionArray, m_fields.directions);
}

// --- IRVCompactStreetDirections ---

HRESULT RVCompactStreetDirections::get_RouteID(std::int32_t* routeId)
{
    return PutOut(routeId, m_fields.routeId);
}

HRESULT RVCompactStreetDirections::get_RouteName(BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    // An empty name is answered as a null BSTR with S_OK, which by automation convention is the
    // same as an empty string.
    return m_fields.routeName.empty() ? S_OK : PutText(name, m_fields.routeName);
}

HRESULT RVCompactStreetDirections::get_DirectionCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    // The count is already 0 here, so a failed creation leaves a defined value along with the
    // error.
    const HRESULT hr = EnsureCompactDirectionArray();
    return FAILED(hr) ? hr : m_fields.directions->get_Count(count);
}

HRESULT RVCompactStreetDirections::get_Direction(std::int32_t index,
                                                 IRVCompactStreetDirection** direction)
{
    if (direction == nullptr)
        return E_POINTER;
    *direction = nullptr;
    const HRESULT hr = EnsureCompactDirectionArray();
    // The index is passed on unchecked; the array decides which indexes it accepts.
    return FAILED(hr) ? hr : m_fields.directions->get_Element(index, direction);
}

HRESULT RVCompactStreetDirections::get_Summary(IRVCompactStreetDirectionSummary** summary)
{
    if (summary == nullptr)
        return E_POINTER;
    *summary = nullptr;
    // S_FALSE passes a SUCCEEDED test, so a caller has to compare the result or test the pointer
    // before using the summary. The field is a plain IUnknown, so the summary interface is queried
    // for on each call.
    return m_fields.summary ? QueryInterfaceAs(m_fields.summary.Get(), summary) : S_FALSE;
}

// --- IRVCompactStreetDirectionsImpl ---

HRESULT RVCompactStreetDirections::put_RouteID(std::int32_t routeId)
{
    m_fields.routeId = routeId;
    m_dirty = true;
    return S_OK;
}

HRESULT RVCompactStreetDirections::put_RouteName(BSTR name)
{
    return RunAtBoundary(
        [&]
        {
            // The assignment can throw when memory runs out, hence the boundary around it. The
            // flag is set after it, so a name that could not be stored does not mark the object
            // dirty.
            m_fields.routeName.assign(BstrView(name));
            m_dirty = true;
        });
}

HRESULT RVCompactStreetDirections::putref_Summary(IUnknown* summary)
{
    if (summary == nullptr)
        return E_POINTER;
    // The pointer is stored as given, without asking whether it is a summary; that query is made
    // in get_Summary. Another interface pointer of the same object compares as different here and
    // just replaces the held one.
    if (summary != m_fields.summary.Get())
        m_fields.summary = summary;
    m_dirty = true;
    return S_OK;
}

HRESULT RVCompactStreetDirections::AddDirection(IUnknown* direction)
{
    if (direction == nullptr)
        return E_POINTER;
    HRESULT hr = EnsureCompactDirectionArray();
    if (FAILED(hr))
        return hr;
    // An object that is no compact direction would be a null element, which the array refuses.
    ComPtr<IRVCompactStreetDirection> face;
    if (FAILED(QueryInterfaceAs(direction, face.Put())) || !face)
        return E_POINTER;
    hr = m_fields.directions->Add(face.Get());
    // Only an element that the array accepted counts as a change. A failed Add leaves the flag
    // alone, although the array may have been created just above.
    if (SUCCEEDED(hr))
        m_dirty = true;
    return hr;
}

// --- the stream and XML forms ---

HRESULT RVCompactStreetDirections::WriteForm(IStream* stream, std::int32_t clearDirty)
{
    HRESULT hr = QmStreamWriteValue(stream, kStreamVersion);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.routeId);
    if (SUCCEEDED(hr))
        hr = WriteString(m_fields.routeName.c_str(), stream);
    // The summary and the array are saved even when null, so both places exist in each stream and
    // ReadForm can load them in turn.
    if (SUCCEEDED(hr))
        hr = SaveObject(m_fields.summary.Get(), stream, clearDirty);
    if (SUCCEEDED(hr))
        hr = SaveObject(m_fields.directions.Get(), stream, clearDirty);
    return hr;
}

HRESULT RVCompactStreetDirections::ReadForm(IStream* stream, CompactDirectionsFields& read)
{
    // Every version up to 0 (a negative one too) is read as version 0.
    std::int16_t version = 0;
    // The owner releases the string on every return path, including the one where a later load
    // fails.
    BstrOwner name;
    HRESULT hr = ReadFormVersion(stream, kStreamVersion, version);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.routeId);
    if (SUCCEEDED(hr))
        hr = ReadString(name.Put(), stream);
    if (SUCCEEDED(hr))
    {
        read.routeName.assign(name.View());
        // The summary is loaded through its Impl interface and then assigned to the IUnknown
        // field, which takes its own reference before the local one is released. A null object in
        // the stream clears the field.
        ComPtr<IRVCompactStreetDirectionSummaryImpl> summary;
        hr = LoadObject(summary.Put(), stream);
        read.summary = summary.Get();
    }
    if (SUCCEEDED(hr))
        hr = LoadObject(read.directions.Put(), stream);
    return hr;
}

HRESULT RVCompactStreetDirections::WriteXml(IXMLSerializeData* data)
{
    HRESULT hr = data->put_TypeName(XmlTypeName());
    if (SUCCEEDED(hr))
        hr = data->put_TypeNamespaceURI(kTovuNamespace);
    if (SUCCEEDED(hr))
        hr = data->AddInteger(kRouteId, m_fields.routeId);
    if (SUCCEEDED(hr) && !m_fields.routeName.empty())
        hr = data->AddString(kRouteName, BstrOwner(m_fields.routeName));
    // Objects not held are left out here, while the stream form writes a null in their place.
    if (SUCCEEDED(hr) && m_fields.summary)
        hr = data->AddObject(kSummary, m_fields.summary.Get());
    if (SUCCEEDED(hr) && m_fields.directions)
        hr = data->AddObject(kDirections, m_fields.directions.Get());
    return hr;
}

HRESULT RVCompactStreetDirections::ReadXml(IXMLSerializeData* data, CompactDirectionsFields& read)
{
    HRESULT hr = ReadIntegerElement(data, kRouteId, read.routeId);
    if (SUCCEEDED(hr))
        hr = ReadTextElement(data, kRouteName, read.routeName);
    // The template argument fixes the interface that is held: the summary keeps its Impl face,
    // just as in ReadForm, and the array its typed one.
    if (SUCCEEDED(hr))
        hr = ReadObjectElement<IRVCompactStreetDirectionSummaryImpl>(data, kSummary, kSummaryType,
                                                                     read.summary);
    if (SUCCEEDED(hr))
        hr = ReadObjectElement<IRVCompactStreetDirectionArray>(data, kDirections, kDirectionsType,
                                                               read.directions);
    return hr;
}
} // namespace rovadel::com
