/*
 * Holds the data of one maneuver (texts, lengths, times, bearings, geometry and events) and moves
 * it through a stream form and an XML form that both depend on the document version. What persists
 * is in m_fields; the result elements and the UTC offset are separate members that neither form
 * writes. Save and Load settle the version and hand over to WriteForm and ReadForm, while
 * Serialize and Deserialize use WriteXml and ReadXml. Both loading paths work on a copy of
 * m_fields and move it back only after a full success.
 */
#include "RVStreetDirection.h"

#include "EventLists.h"
#include "ResultPersistence.h"
#include "com/ClassIds.h"
#include "com/NameTables.h"
#include "host/ArrayIds.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"
#include "platform/qm/Stream.h"

#include <iterator>
#include <utility>

namespace rovadel::com
{
namespace
{
// Serves both as the answer of GetClassName and as the type name in the XML form, so a change here
// also changes the documents written.
constexpr ConstBstr kTypeName(u"RVStreetDirection");
// WriteXml and ReadXml share these element names; a renamed one is no longer found in documents
// written earlier.
constexpr ConstBstr kDriveTime(u"DriveTime");
constexpr ConstBstr kEnvelope(u"Envelope");
constexpr ConstBstr kLength(u"Length");
constexpr ConstBstr kManeuverPoint(u"ManeuverPoint");
constexpr ConstBstr kTime(u"Time");
constexpr ConstBstr kCumulativeLength(u"CumulativeLength");
constexpr ConstBstr kEstimatedArrivalTime(u"EstimatedArrivalTime");
constexpr ConstBstr kManeuverType(u"ManeuverType");
constexpr ConstBstr kTurnAngle(u"TurnAngle");
constexpr ConstBstr kDepartBearing(u"DepartBearing");
constexpr ConstBstr kGeneralBearing(u"GeneralBearing");
// The host geometry types the envelope and the maneuver point are read as.
constexpr ConstBstr kEnvelopeType(u"Envelope");
constexpr ConstBstr kPointType(u"Point");

// The save version from which the angles, the maneuver type and the events are in the form.
constexpr std::int16_t kAnglesSaveVersion = 1;

// Holds the face I of object in holder; E_UNEXPECTED (holder unchanged) for null or an object
// without it.
template <class I> HRESULT HoldFace(ComPtr<I>& holder, I* object)
{
    // Because null is refused, the envelope and the maneuver point can be replaced through their
    // setters but not cleared.
    if (object == nullptr)
        return E_UNEXPECTED;
    // The query fills a local pointer, so a failure cannot disturb what holder already has.
    ComPtr<I> face;
    if (FAILED(QueryInterfaceAs(object, face.Put())) || !face)
        return E_UNEXPECTED;
    // The move hands over the reference the query obtained. When the same pointer is already held,
    // the local simply releases its extra reference.
    if (face.Get() != holder.Get())
        holder = std::move(face);
    return S_OK;
}

// The held object with a new reference in *out (null when none); S_OK.
template <class I> HRESULT CopyHeld(const ComPtr<I>& held, I** out)
{
    if (out == nullptr)
        return E_POINTER;
    // No query is needed, as the held pointer already has type I. Holding nothing still counts as
    // success, so callers must test the pointer.
    held.CopyTo(out);
    return S_OK;
}

// A double child element into value when data holds it; the read's failure is answered.
HRESULT ReadDouble(IXMLSerializeData* data, BSTR name, double& value)
{
    std::int32_t index = -1;
    // A missing element is a success and leaves value alone. With 12.5 in value and no such
    // element in data, the caller gets S_OK and still has 12.5.
    return FindElement(data, name, index) ? data->GetDouble(index, &value) : S_OK;
}

} // namespace

RVStreetDirection::RVStreetDirection() noexcept
{
    // A failure cannot be returned from a constructor, so the methods that use this list test it
    // and answer E_UNEXPECTED when it is absent. The events list is not made here and starts as
    // null.
    host::CreatePlatformArray(m_resultElements);
    InitDirectionStrings(m_fields.strings.Strings, host::ids::CLSID_StringArray);
    InitDirectionStringTypes(m_fields.strings.StringTypes);
}

const char16_t* RVStreetDirection::GetClassName() { return kTypeName.Text(); }

HRESULT RVStreetDirection::GetClassID(CLSID* classId)
{
    return CopyClassId(CLSID_RVStreetDirection, classId);
}

const char16_t* RVStreetDirection::GetErrorSource() { return u"\"tovuRovadel.RVStreetDirection\""; }

HRESULT RVStreetDirection::InternalQueryInterface(REFIID riid, void** ppv)
{
    // One table serves the three read IIDs, and one the three write IIDs.
    if (riid == IidOf<IRVStreetDirection>() || riid == IidOf<IRVStreetDirection2>())
        return AnswerFace(static_cast<IRVStreetDirection3*>(this), ppv);
    if (riid == IidOf<IRVStreetDirectionImpl>() || riid == IidOf<IRVStreetDirectionImpl2>())
        return AnswerFace(static_cast<IRVStreetDirectionImpl3*>(this), ppv);
    // IPersist is the base of IPersistStream, so the same interface pointer answers both. The cast
    // selects that base explicitly among the several this class has.
    if (riid == IidOf<IPersist>())
        return AnswerFace(static_cast<IPersistStream*>(this), ppv);
    // Everything else goes to the base class, including the IIDs of the newest read and write
    // interfaces, which are not tested above.
    return UnknownObject::InternalQueryInterface(riid, ppv);
}

// --- IRVStreetDirection3 ---

HRESULT RVStreetDirection::get_StringCount(std::int32_t* count)
{
    return GetDirectionStringCount(m_fields.strings, count);
}

HRESULT RVStreetDirection::get_String(std::int32_t index, BSTR* text)
{
    return GetDirectionString(m_fields.strings, index, text);
}

HRESULT RVStreetDirection::get_StringType(std::int32_t index, std::int32_t* type)
{
    return GetDirectionStringType(m_fields.strings, index, type);
}

HRESULT RVStreetDirection::get_Length(double* length) { return PutOut(length, m_fields.length); }

HRESULT RVStreetDirection::get_Time(double* time) { return PutOut(time, m_fields.time); }

HRESULT RVStreetDirection::get_DriveTime(double* time) { return PutOut(time, m_fields.driveTime); }

HRESULT RVStreetDirection::get_Envelope(host::IEnvelope** envelope)
{
    return CopyHeld(m_fields.envelope, envelope);
}

HRESULT RVStreetDirection::get_ManeuverPoint(host::IPoint** point)
{
    return CopyHeld(m_fields.maneuverPoint, point);
}

HRESULT RVStreetDirection::get_ResultElementCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return m_resultElements ? m_resultElements->get_Count(count) : E_UNEXPECTED;
}

HRESULT RVStreetDirection::get_ResultElement(std::int32_t index,
                                             IRVTraversalResultElement** element)
{
    if (element == nullptr)
        return E_POINTER;
    *element = nullptr;
    if (!m_resultElements)
        return E_UNEXPECTED;
    // The elements are stored as IUnknown, so each one is fetched first and then asked for the
    // element interface.
    ComPtr<IUnknown> object;
    const HRESULT hr = m_resultElements->get_Element(index, object.Put());
    if (FAILED(hr))
        return hr;
    // An element without that interface gives the query's own failure, not a success with a null
    // pointer.
    return QueryInterfaceAs(object.Get(), element);
}

HRESULT RVStreetDirection::get_CumulativeLength(double* length)
{
    return PutOut(length, m_fields.cumulativeLength);
}

HRESULT RVStreetDirection::get_EstimatedArrivalTime(double* arrival)
{
    return PutOut(arrival, m_fields.estimatedArrivalTime);
}

HRESULT RVStreetDirection::get_TurnAngle(double* angle)
{
    return PutOut(angle, m_fields.turnAngle);
}

HRESULT RVStreetDirection::get_DepartBearing(double* bearing)
{
    return PutOut(bearing, m_fields.departBearing);
}

HRESULT RVStreetDirection::get_GeneralBearing(double* bearing)
{
    return PutOut(bearing, m_fields.generalBearing);
}

HRESULT RVStreetDirection::get_ManeuverType(std::int32_t* type)
{
    return PutOut(type, m_fields.maneuverType);
}

HRESULT RVStreetDirection::get_Events(host::IObjectArray** events)
{
    // The caller receives the held list itself, not a copy, so entries added to it later are also
    // part of what is saved. It is null until a list is set, loaded or made by WriteXml.
    return CopyHeld(m_fields.events, events);
}

// --- IRVStreetDirectionImpl3 ---

HRESULT RVStreetDirection::get_PathID(std::int32_t* pathId)
{
    return PutOut(pathId, m_fields.pathId);
}

HRESULT RVStreetDirection::put_PathID(std::int32_t pathId)
{
    // No dirty flag is raised here or in the other setters, because IsDirty answers S_OK (changed)
    // at all times.
    m_fields.pathId = pathId;
    return S_OK;
}

HRESULT RVStreetDirection::put_Length(double length)
{
    m_fields.length = length;
    return S_OK;
}

HRESULT RVStreetDirection::put_Time(double time)
{
    m_fields.time = time;
    return S_OK;
}

HRESULT RVStreetDirection::put_DriveTime(double time)
{
    m_fields.driveTime = time;
    return S_OK;
}

HRESULT RVStreetDirection::putref_Envelope(host::IEnvelope* envelope)
{
    return HoldFace(m_fields.envelope, envelope);
}

HRESULT RVStreetDirection::putref_ManeuverPoint(host::IPoint* point)
{
    return HoldFace(m_fields.maneuverPoint, point);
}

HRESULT RVStreetDirection::AddString(BSTR text, std::int32_t type)
{
    // The text and its type go in together, since they sit in two arrays that are read by the same
    // index.
    return AddDirectionString(m_fields.strings, text, type);
}

HRESULT RVStreetDirection::AddResultElement(IUnknown* element)
{
    if (element == nullptr)
        return E_POINTER;
    if (!m_resultElements)
        return E_UNEXPECTED;
    // The list stores the COM identity, which is the same pointer whichever interface of the
    // element was passed.
    ComPtr<IUnknown> identity;
    const HRESULT hr = QueryInterfaceAs(element, identity.Put());
    if (FAILED(hr))
        return hr;
    return m_resultElements->Add(identity.Get());
}

HRESULT RVStreetDirection::put_CumulativeLength(double length)
{
    m_fields.cumulativeLength = length;
    return S_OK;
}

HRESULT RVStreetDirection::put_EstimatedArrivalTime(double arrival)
{
    m_fields.estimatedArrivalTime = arrival;
    return S_OK;
}

HRESULT RVStreetDirection::put_TurnAngle(double angle)
{
    m_fields.turnAngle = angle;
    return S_OK;
}

HRESULT RVStreetDirection::put_DepartBearing(double bearing)
{
    m_fields.departBearing = bearing;
    return S_OK;
}

HRESULT RVStreetDirection::put_GeneralBearing(double bearing)
{
    m_fields.generalBearing = bearing;
    return S_OK;
}

HRESULT RVStreetDirection::put_ManeuverType(std::int32_t type)
{
    m_fields.maneuverType = type;
    return S_OK;
}

HRESULT RVStreetDirection::putref_Events(host::IObjectArray* events)
{
    // Null is accepted here, unlike for the envelope and the maneuver point, and drops the list.
    if (events != m_fields.events.Get())
        m_fields.events = events;
    return S_OK;
}

HRESULT RVStreetDirection::put_UTCOffset(double offset)
{
    m_utcOffset = offset;
    // The flag separates an offset of 0.0 that was really given from one never set, since the
    // number alone cannot tell them apart. get_UTCOffset passes both on.
    m_hasUtcOffset = true;
    return S_OK;
}

HRESULT RVStreetDirection::get_UTCOffset(double* offset)
{
    return GivenUtcOffset(m_hasUtcOffset, m_utcOffset, offset);
}

// --- IPersistStream ---

HRESULT RVStreetDirection::IsDirty() { return S_OK; }

HRESULT RVStreetDirection::Save(IStream* stream, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            const std::int32_t documentVersion = QmStreamGetDocumentVersion(stream);
            // The table maps the document version to the version of this object's own form. The
            // two are different numbers: the form version decides the layout, while the document
            // version is still needed to convert the maneuver type.
            const std::int16_t version = QmStreamGetSaveVersion(
                documentVersion, static_cast<std::int32_t>(std::size(kSaveVersions)),
                kSaveVersions);
            // A negative form version means there is nothing to save for that document: no byte is
            // written by this code and the call succeeds. Load treats a negative version in the
            // same way.
            return version < 0 ? S_OK : WriteForm(stream, documentVersion, version, clearDirty);
        });
}

HRESULT RVStreetDirection::WriteForm(IStream* stream,
                                     std::int32_t documentVersion,
                                     std::int16_t version,
                                     std::int32_t clearDirty)
{
    const Fields& f = m_fields;
    // The form version and the path id go out in one call. Load takes the version off the stream
    // itself, which is why ReadForm begins with the path id.
    HRESULT hr = QmStreamWriteValues(stream, version, f.pathId);
    // The values have no names in the stream, so each step from here on must keep the same place
    // in ReadForm.
    if (SUCCEEDED(hr))
        hr = SaveObject(f.strings.Strings.Get(), stream, clearDirty);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValues(stream, f.length, f.time, f.driveTime);
    if (SUCCEEDED(hr))
        hr = SaveObject(f.envelope.Get(), stream, clearDirty);
    if (SUCCEEDED(hr))
        hr = SaveObject(f.maneuverPoint.Get(), stream, clearDirty);
    // The text types are saved apart from the texts, after both geometry objects; ReadForm loads
    // them in two steps for the same reason.
    if (SUCCEEDED(hr))
        hr = SaveObject(f.strings.StringTypes.Get(), stream, clearDirty);
    if (FAILED(hr))
        return hr;
    // A version 0 form ends with these two values. A version 1 form has the same two, then the
    // three angles, the maneuver type and the events, so the forms differ only in their tail.
    if (version < kAnglesSaveVersion)
        return QmStreamWriteValues(stream, f.cumulativeLength, f.estimatedArrivalTime);
    // The maneuver type is converted for the target document on its way out, and m_fields keeps
    // the unconverted one. The same object can thus be saved to several document versions without
    // loss in memory.
    hr = QmStreamWriteValues(
        stream, f.cumulativeLength, f.estimatedArrivalTime, f.turnAngle, f.departBearing,
        f.generalBearing,
        ManeuverTypeForVersion(documentVersion, f.maneuverType));
    if (SUCCEEDED(hr))
        hr = WriteEventArray(stream, f.events.Get(), clearDirty);
    return hr;
}

HRESULT RVStreetDirection::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            std::int16_t version = 0;
            // A negative version with a successful result ends the call as a success and leaves
            // the object as it was.
            HRESULT hr = ReadSavedFormVersion(stream, kSaveVersions, kAnglesSaveVersion, version);
            if (FAILED(hr) || version < 0)
                return hr;
            // A version-0 form leaves the angles, the maneuver type and the events as they are.
            // Empty text arrays (a new direction's) are filled in place: a failed read empties
            // them again.
            const bool emptyStrings = DirectionStringsAreEmpty(m_fields.strings);
            // This copies the pointers, not the arrays behind them, so texts read into the copy
            // can land in arrays that m_fields still holds. Dropping the copy does not undo that,
            // which is why emptiness is noted before the read starts and the arrays are emptied
            // again after a failure.
            Fields read = m_fields;
            hr = ReadForm(stream, version, read);
            if (SUCCEEDED(hr))
                m_fields = std::move(read);
            else if (emptyStrings)
                EmptyDirectionStrings(m_fields.strings);
            return hr;
        });
}

HRESULT RVStreetDirection::ReadForm(IStream* stream, std::int16_t version, Fields& read)
{
    HRESULT hr = QmStreamReadValue(stream, read.pathId);
    if (SUCCEEDED(hr))
        hr = LoadDirectionStrings(read.strings, stream, true);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValues(stream, read.length, read.time, read.driveTime);
    if (SUCCEEDED(hr))
        hr = LoadObject(read.envelope.Put(), stream);
    if (SUCCEEDED(hr))
        hr = LoadObject(read.maneuverPoint.Put(), stream);
    if (SUCCEEDED(hr))
        hr = LoadDirectionStringTypes(read.strings, stream, true);
    if (FAILED(hr))
        return hr;
    // Only two values are left in a version 0 form; reading on would consume bytes that belong to
    // whatever follows this object in the stream.
    if (version < kAnglesSaveVersion)
        return QmStreamReadValues(stream, read.cumulativeLength, read.estimatedArrivalTime);
    // The maneuver type is stored as written: an older document's remapped type is not mapped
    // back.
    hr =
        QmStreamReadValues(stream, read.cumulativeLength, read.estimatedArrivalTime, read.turnAngle,
                           read.departBearing, read.generalBearing, read.maneuverType);
    if (SUCCEEDED(hr))
    {
        // Drops only the copy's reference. The list in m_fields stays until Load moves the copy
        // in, so a failed read of the events does not lose it.
        read.events.Reset();
        hr = ReadEventArray(stream, read.events);
    }
    return hr;
}

HRESULT RVStreetDirection::GetSizeMax(ULARGE_INTEGER* size) { return ResultSizeMax(size); }

// --- IXMLSerialize ---

HRESULT RVStreetDirection::Serialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary([&] { return WriteXml(data); });
}

HRESULT RVStreetDirection::WriteXml(IXMLSerializeData* data)
{
    // A reference and not a copy: the events list created further down through m_fields is seen
    // through f as well.
    const Fields& f = m_fields;
    data->put_TypeName(kTypeName);
    data->put_TypeNamespaceURI(kTovuNamespace);
    std::int32_t version = 0;
    // The document version is needed before the first element, since it decides where the form
    // ends; when it cannot be had, no element is added.
    HRESULT hr = DocumentVersion(data, version);
    // The path id has no element in this form. An object read from XML keeps the path id it had
    // before, while the stream form carries it.
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kDriveTime, f.driveTime);
    // Geometry that is not held is left out, here and for the maneuver point, and the reader then
    // keeps what it has.
    if (SUCCEEDED(hr) && f.envelope)
        hr = data->AddObject(kEnvelope, f.envelope.Get());
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kLength, f.length);
    if (SUCCEEDED(hr) && f.maneuverPoint)
        hr = data->AddObject(kManeuverPoint, f.maneuverPoint.Get());
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kTime, f.time);
    if (SUCCEEDED(hr))
        hr = SerializeDirectionStrings(f.strings, data);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kCumulativeLength, f.cumulativeLength);
    // The double is written as an automation date: the whole part counts days and the fraction is
    // the time of day, so .25 stands for 06:00.
    if (SUCCEEDED(hr))
        hr = data->AddDate(kEstimatedArrivalTime, f.estimatedArrivalTime);
    // The 9.2 and 9.3 namespaces (the only ones of a version below 4) end here.
    if (FAILED(hr) || version < tovuKovalaVersion10)
        return hr;
    // The type is converted for the document version first and then written as a name, not as a
    // number. The temporary string owner lives until the full expression ends, so the text is
    // valid during the call.
    hr = data->AddString(kManeuverType, BstrOwner(ManeuverTypeName(
                                            ManeuverTypeForVersion(version, f.maneuverType))));
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kTurnAngle, f.turnAngle);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kDepartBearing, f.departBearing);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kGeneralBearing, f.generalBearing);
    // A direction without events gets an empty list, kept, so that "Events" is always written.
    if (SUCCEEDED(hr) && !m_fields.events)
        hr = host::CreatePlatformArray(m_fields.events);
    // The list is never null here: it was either held before or created just above, and a failed
    // creation skips this step.
    if (SUCCEEDED(hr))
        hr = SerializeEvents(data, m_fields.events.Get());
    return hr;
}

HRESULT RVStreetDirection::Deserialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            // Starting from the current values is what lets an absent element keep its field. It
            // also means that a failed read leaves the scalar fields of the object unchanged.
            Fields read = m_fields;
            const HRESULT hr = ReadXml(data, read);
            if (SUCCEEDED(hr))
                m_fields = std::move(read);
            return hr;
        });
}

// There is no version test in the reader. Each element is looked for by name, so a document from
// an older namespace, which has no "TurnAngle" for example, reads without error and that field
// stays as it was.
HRESULT RVStreetDirection::ReadXml(IXMLSerializeData* data, Fields& read)
{
    HRESULT hr = ReadDouble(data, kDriveTime, read.driveTime);
    if (SUCCEEDED(hr))
        hr = ReadObjectElement<host::IEnvelope>(data, kEnvelope, kEnvelopeType, read.envelope);
    if (SUCCEEDED(hr))
        hr = ReadDouble(data, kLength, read.length);
    if (SUCCEEDED(hr))
        hr = ReadObjectElement<host::IPoint>(data, kManeuverPoint, kPointType, read.maneuverPoint);
    if (SUCCEEDED(hr))
        hr = ReadDouble(data, kTime, read.time);
    if (SUCCEEDED(hr))
        hr = DeserializeDirectionStrings(read.strings, data);
    if (SUCCEEDED(hr))
        hr = ReadDouble(data, kCumulativeLength, read.cumulativeLength);
    // The index is used only after a lookup has returned true, so one variable can serve both
    // lookups and its starting value does not matter.
    std::int32_t index = -1;
    if (SUCCEEDED(hr) && FindElement(data, kEstimatedArrivalTime, index))
        hr = data->GetDate(index, &read.estimatedArrivalTime);
    if (SUCCEEDED(hr) && FindElement(data, kManeuverType, index))
    {
        // As named, without mapping back; a name no row holds reads as kNameNotFound.
        BstrOwner name;
        hr = data->GetString(index, name.Put());
        // An unknown name does not fail the read; the rest of the elements are still taken. Only a
        // failure to get the string stops it.
        if (SUCCEEDED(hr))
            read.maneuverType = ManeuverTypeFromName(name.Text());
    }
    if (SUCCEEDED(hr))
        hr = ReadDouble(data, kTurnAngle, read.turnAngle);
    if (SUCCEEDED(hr))
        hr = ReadDouble(data, kDepartBearing, read.departBearing);
    if (SUCCEEDED(hr))
        hr = ReadDouble(data, kGeneralBearing, read.generalBearing);
    if (SUCCEEDED(hr))
    {
        // Events do not follow the rule that an absent element keeps its field: the copy's list is
        // dropped first, so after a success the object has just what DeserializeEvents supplied.
        read.events.Reset();
        hr = DeserializeEvents(data, read.events);
    }
    return hr;
}

// --- IDocumentVersionSupport, IXMLVersionSupport ---

HRESULT RVStreetDirection::IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported)
{
    // Support is a lower bound only: the answer depends on kMinimumVersion and the version asked
    // about, not on the object's contents.
    return SupportedFromVersion(kMinimumVersion, version, supported);
}

HRESULT RVStreetDirection::ConvertToSupportedObject(std::int32_t, IUnknown** converted)
{
    // The version parameter is unnamed because the answer is the same for each one: no substitute
    // object is offered.
    return NoSupportedObject(converted);
}

// The oldest namespace matches the shortest XML form, the one WriteXml ends after the arrival
// time.
HRESULT RVStreetDirection::GetMinNamespace(BSTR* uri) { return PutText(uri, c_xml_ns_tovu_92); }
} // namespace rovadel::com
