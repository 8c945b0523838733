/*
 * Gathers the directions of one route: its id and name, a summary, an array of direction items and
 * a list of stop names, with a stream form and an XML form. The constructor makes the two arrays,
 * and the counting, reading and adding methods pass their work to them, answering E_UNEXPECTED
 * when an array is missing. The setters and successful adds mark the object dirty; a successful
 * Load, or a Save asked to do so, clears the mark. Load and Deserialize both fill a separate
 * Fields value and move it into the member only on success.
 */
#include "RVStreetDirections.h"

#include "ResultPersistence.h"
#include "com/ClassIds.h"
#include "host/ArrayIds.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/OutParams.h"
#include "platform/qm/Stream.h"

#include <utility>

namespace rovadel::com
{
namespace
{
// Serves as the class name and as the type name in XML, so a change here reaches written
// documents.
constexpr ConstBstr kTypeName(u"RVStreetDirections");
constexpr ConstBstr kRouteId(u"RouteID");
constexpr ConstBstr kRouteName(u"RouteName");
constexpr ConstBstr kSummary(u"Summary");
constexpr ConstBstr kDirections(u"Directions");
constexpr ConstBstr kStopNames(u"StopNames");
// The types the summary, the directions and the stop names are read as.
constexpr ConstBstr kSummaryType(u"RVStreetDirection");
constexpr ConstBstr kDirectionsType(u"ArrayOfRVStreetDirection");
constexpr ConstBstr kStopNamesType(u"ArrayOfString");

} // namespace

RVStreetDirections::RVStreetDirections() noexcept
{
    // A constructor cannot answer an error, so a failed creation just leaves the pointer null.
    // This is why the methods below test each array before using it.
    CreateRunningObject(CLSID_RVStreetDirectionArray, m_fields.directions);
    CreateRunningObject(host::ids::CLSID_StringArray, m_fields.stopNames);
}

const char16_t* RVStreetDirections::GetClassName() { return kTypeName.Text(); }

HRESULT RVStreetDirections::GetClassID(CLSID* classId)
{
    return CopyClassId(CLSID_RVStreetDirections, classId);
}

const char16_t* RVStreetDirections::GetErrorSource()
{
    return u"\"tovuRovadel.RVStreetDirections\"";
}

HRESULT RVStreetDirections::InternalQueryInterface(REFIID riid, void** ppv)
{
    // IPersist is asked for by its own id but reached through IPersistStream, which derives from
    // it.
    if (riid == IidOf<IPersist>())
        return AnswerFace(static_cast<IPersistStream*>(this), ppv);
    return UnknownObject::InternalQueryInterface(riid, ppv);
}

// --- IRVStreetDirections ---

HRESULT RVStreetDirections::get_RouteID(std::int32_t* routeId)
{
    return PutOut(routeId, m_fields.routeId);
}

HRESULT RVStreetDirections::get_RouteName(BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    // An empty name is answered as a null BSTR, which COM treats as an empty string. Callers
    // should measure it with SysStringLen, which gives 0 for null, and not read through the
    // pointer.
    if (m_fields.routeName.empty())
    {
        *name = nullptr;
        return S_OK;
    }
    return PutText(name, m_fields.routeName);
}

HRESULT RVStreetDirections::get_DirectionCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    // The count is set to 0 beforehand, so the caller has a defined value even when the array is
    // missing.
    return m_fields.directions ? m_fields.directions->get_Count(count) : E_UNEXPECTED;
}

HRESULT RVStreetDirections::get_Direction(std::int32_t index, IRVStreetDirection** direction)
{
    if (direction == nullptr)
        return E_POINTER;
    *direction = nullptr;
    // The index is passed on as given; unlike get_StopName, this method does no range check of its
    // own.
    return m_fields.directions ? m_fields.directions->get_Element(index, direction) : E_UNEXPECTED;
}

HRESULT RVStreetDirections::get_Summary(IRVStreetDirection** summary)
{
    if (summary == nullptr)
        return E_POINTER;
    *summary = nullptr;
    // The summary is kept as a plain IUnknown, so the reading interface is asked for here, and an
    // object without it makes this call fail. Having no summary is not an error: the answer is
    // S_OK with a null pointer, which callers must check.
    return m_fields.summary ? QueryInterfaceAs(m_fields.summary.Get(), summary) : S_OK;
}

// --- IRVStreetDirectionsImpl ---

HRESULT RVStreetDirections::put_RouteID(std::int32_t routeId)
{
    m_fields.routeId = routeId;
    m_dirty = true;
    return S_OK;
}

HRESULT RVStreetDirections::put_RouteName(BSTR name)
{
    return RunAtBoundary(
        [&]
        {
            // The length comes from the BSTR itself, so embedded null characters are kept. A null
            // name has length 0 and clears the route name. The assignment may allocate and throw,
            // hence the boundary around it.
            m_fields.routeName.assign(name != nullptr ? name : u"", SysStringLen(name));
            m_dirty = true;
            return S_OK;
        });
}

HRESULT RVStreetDirections::get_StopNameCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return m_fields.stopNames ? m_fields.stopNames->get_Count(count) : E_UNEXPECTED;
}

HRESULT RVStreetDirections::get_StopName(std::int32_t index, BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    if (!m_fields.stopNames)
        return E_UNEXPECTED;
    std::int32_t count = 0;
    const HRESULT hr = m_fields.stopNames->get_Count(&count);
    if (FAILED(hr))
        return hr;
    // Valid indexes run from 0 to count - 1: with three stop names, 2 is accepted, while 3 and -1
    // answer E_FAIL and leave the name null.
    if (index < 0 || index >= count)
        return E_FAIL;
    return m_fields.stopNames->get_Element(index, name);
}

HRESULT RVStreetDirections::AddStopName(BSTR name)
{
    if (!m_fields.stopNames)
        return E_UNEXPECTED;
    const HRESULT hr = m_fields.stopNames->Add(name);
    // A refused name leaves the list as it was, so the object is not marked as changed.
    if (SUCCEEDED(hr))
        m_dirty = true;
    return hr;
}

HRESULT RVStreetDirections::putref_Summary(IUnknown* summary)
{
    // Null is refused, so a summary can be replaced but not removed through this method. The
    // object's interfaces are not checked here; an unsuitable one shows up when get_Summary asks
    // for the reading interface.
    if (summary == nullptr)
        return E_POINTER;
    if (summary != m_fields.summary.Get())
        m_fields.summary = summary;
    m_dirty = true;
    return S_OK;
}

HRESULT RVStreetDirections::AddDirection(IUnknown* direction)
{
    if (direction == nullptr)
        return E_POINTER;
    if (!m_fields.directions)
        return E_UNEXPECTED;
    // An object without the read face is offered as null, which the array refuses (E_POINTER).
    ComPtr<IRVStreetDirection> face;
    QueryInterfaceAs(direction, face.Put());
    const HRESULT hr = m_fields.directions->Add(face.Get());
    if (SUCCEEDED(hr))
        m_dirty = true;
    return hr;
}

// --- IPersistStream ---

HRESULT RVStreetDirections::IsDirty() { return m_dirty ? S_OK : S_FALSE; }

HRESULT RVStreetDirections::Save(IStream* stream, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            const HRESULT hr = WriteForm(stream, clearDirty);
            // The mark is cleared after the whole form has been written, and only if the caller
            // asked for it. A save that fails partway leaves the object dirty, so it can be saved
            // again.
            if (SUCCEEDED(hr) && clearDirty != 0)
                m_dirty = false;
            return hr;
        });
}

// Writes the version, id, name, summary, directions and stop names, stopping at the first failure.
// ReadForm relies on this exact order. The layout does not depend on the stream's document
// version; the contained objects write their own forms through SaveObject.
HRESULT RVStreetDirections::WriteForm(IStream* stream, std::int32_t clearDirty)
{
    const Fields& f = m_fields;
    HRESULT hr = QmStreamWriteValue(stream, kStreamVersion);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, f.routeId);
    if (SUCCEEDED(hr))
        hr = WriteStringLen(f.routeName.data(), static_cast<std::uint32_t>(f.routeName.size()),
                            stream);
    if (SUCCEEDED(hr))
        hr = SaveObject(f.summary.Get(), stream, clearDirty);
    if (SUCCEEDED(hr))
        hr = SaveObject(f.directions.Get(), stream, clearDirty);
    if (SUCCEEDED(hr))
        hr = SaveObject(f.stopNames.Get(), stream, clearDirty);
    return hr;
}

HRESULT RVStreetDirections::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            // Every version up to 0 (a negative one too) is read as version 0.
            std::int16_t version = 0;
            // The version is read before anything else and is not passed on, because ReadForm
            // knows a single layout. A second layout would have to hand it over.
            HRESULT hr = ReadFormVersion(stream, kStreamVersion, version);
            if (FAILED(hr))
                return hr;
            // Starts from blank fields, not from the current ones, so no old value survives a
            // successful Load. Deserialize does the opposite.
            Fields read;
            hr = ReadForm(stream, read);
            if (FAILED(hr))
                return hr;
            m_fields = std::move(read);
            m_dirty = false;
            return S_OK;
        });
}

HRESULT RVStreetDirections::ReadForm(IStream* stream, Fields& read)
{
    HRESULT hr = QmStreamReadValue(stream, read.routeId);
    if (SUCCEEDED(hr))
    {
        // The owner frees the string at the end of this block, so the text is copied into the
        // route name before then.
        BstrOwner name;
        hr = ReadString(name.Put(), stream);
        if (SUCCEEDED(hr))
            read.routeName = name.View();
    }
    if (SUCCEEDED(hr))
    {
        // Loaded through the typed interface and then held as IUnknown, the form the field has.
        // The assignment also runs after a failed load, which does no harm because Load then
        // discards everything read.
        ComPtr<IRVStreetDirectionImpl> summary;
        hr = LoadObject(summary.Put(), stream);
        read.summary = summary.Get();
    }
    if (SUCCEEDED(hr))
        hr = LoadObject(read.directions.Put(), stream);
    if (SUCCEEDED(hr))
        hr = LoadObject(read.stopNames.Put(), stream);
    return hr;
}

HRESULT RVStreetDirections::GetSizeMax(ULARGE_INTEGER* size) { return ResultSizeMax(size); }

// --- IXMLSerialize ---

HRESULT RVStreetDirections::Serialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary([&] { return WriteXml(data); });
}

HRESULT RVStreetDirections::WriteXml(IXMLSerializeData* data)
{
    const Fields& f = m_fields;
    data->put_TypeName(kTypeName);
    data->put_TypeNamespaceURI(kTovuNamespace);
    HRESULT hr = data->AddInteger(kRouteId, f.routeId);
    if (SUCCEEDED(hr))
        hr = data->AddString(kRouteName, BstrOwner(f.routeName));
    // Parts that are not there are left out of the document. On reading, a missing element means
    // "keep the present value", so a document without a summary does not remove one that the
    // reading object already has.
    if (SUCCEEDED(hr) && f.summary)
        hr = data->AddObject(kSummary, f.summary.Get());
    if (SUCCEEDED(hr) && f.directions)
        hr = data->AddObject(kDirections, f.directions.Get());
    if (SUCCEEDED(hr) && f.stopNames)
        hr = data->AddObject(kStopNames, f.stopNames.Get());
    return hr;
}

HRESULT RVStreetDirections::Deserialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            // Starts from a copy of the current fields so that elements absent from the document
            // keep their values.
            Fields read = m_fields;
            const HRESULT hr = ReadXml(data, read);
            if (SUCCEEDED(hr))
                m_fields = std::move(read);
            return hr;
        });
}

// Finds elements by name, so their order in the document does not matter, unlike in ReadForm. An
// absent id or name leaves hr at S_OK and reading goes on; an element that is present but
// unreadable stops it, and Deserialize then drops the copy.
HRESULT RVStreetDirections::ReadXml(IXMLSerializeData* data, Fields& read)
{
    std::int32_t index = -1;
    HRESULT hr = S_OK;
    if (FindElement(data, kRouteId, index))
        hr = data->GetInteger(index, &read.routeId);
    if (SUCCEEDED(hr) && FindElement(data, kRouteName, index))
    {
        BstrOwner name;
        hr = data->GetString(index, name.Put());
        if (SUCCEEDED(hr))
            read.routeName = name.View();
    }
    // The summary is requested as IRVStreetDirectionImpl although the field is a plain IUnknown,
    // the same interface that ReadForm asks for.
    if (SUCCEEDED(hr))
        hr = ReadObjectElement<IRVStreetDirectionImpl>(data, kSummary, kSummaryType, read.summary);
    if (SUCCEEDED(hr))
        hr = ReadObjectElement<IRVStreetDirectionArray>(data, kDirections, kDirectionsType,
                                                        read.directions);
    if (SUCCEEDED(hr))
        hr =
            ReadObjectElement<host::IStringArray>(data, kStopNames, kStopNamesType, read.stopNames);
    return hr;
}

// --- IDocumentVersionSupport, IXMLVersionSupport ---

HRESULT RVStreetDirections::IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported)
{
    return SupportedFromVersion(kMinimumVersion, version, supported);
}

// The requested version is not looked at, so the answer is the same for each one, including those
// that IsSupportedAtVersion accepts.
HRESULT RVStreetDirections::ConvertToSupportedObject(std::int32_t, IUnknown** converted)
{
    return NoSupportedObject(converted);
}

HRESULT RVStreetDirections::GetMinNamespace(BSTR* uri) { return PutText(uri, c_xml_ns_tovu_92); }
} // namespace rovadel::com
