/*
 * Holds the values of one direction and writes or reads them in two forms, a binary stream and
 * XML, each cut down to what the target document version knows. PersistedResult checks the
 * arguments, calls WriteForm, ReadForm, WriteXml or ReadXml, and takes the fields read when the
 * reader succeeds. The geometry and its resolutions live outside those fields: CompressedText
 * turns them into text on first need, and both writers and get_CompressedGeometry go through it.
 * Reader and writer of a form must change together, since the stream rows carry no names and are
 * matched by order alone.
 */
#include "RVCompactStreetDirection.h"

#include "EventLists.h"
#include "ResultPersistence.h"
#include "com/ClassIds.h"
#include "com/CompressedGeometry.h"
#include "com/NameTables.h"
#include "host/ArrayIds.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"
#include "platform/qm/Stream.h"

#include <iterator>

namespace rovadel::com
{
namespace
{
// WriteXml and ReadXml share these names. A changed name makes older documents look as if they
// lacked the element, and the field then silently keeps its previous value.
constexpr ConstBstr kLength(u"Length");
constexpr ConstBstr kTime(u"Time");
constexpr ConstBstr kText(u"Text");
constexpr ConstBstr kCompressedGeometry(u"CompressedGeometry");
constexpr ConstBstr kEta(u"ETA");
constexpr ConstBstr kManeuverType(u"ManeuverType");
constexpr ConstBstr kTurnAngle(u"TurnAngle");
constexpr ConstBstr kDepartBearing(u"DepartBearing");
constexpr ConstBstr kGeneralBearing(u"GeneralBearing");
constexpr ConstBstr kArriveTimeUtc(u"ArriveTimeUTC");
// The newest stream form.
constexpr std::int16_t kNewestForm = 2;
// The namespace versions from which the angles, events and texts, and "ArriveTimeUTC", are
// written; below the first the compressed text is written in its XY form.
constexpr std::int32_t kFullFormVersion = 4;
// The same document version at which kSaveVersions moves to form 2, so the offset enters the
// stream and XML forms together.
constexpr std::int32_t kArriveTimeUtcVersion = 9;

// The XY form of a compressed text (E_INVALIDARG for a malformed header). Throws std::bad_alloc.
HRESULT XYForm(std::u16string& text)
{
    // The conversion goes into a separate BSTR and the text is replaced on success only, so a
    // failed conversion leaves the caller's text as it was.
    BstrOwner xy;
    const HRESULT hr = MakeXYCompressedGeometry(BstrOwner(text), xy.Put());
    if (SUCCEEDED(hr))
        text.assign(xy.View());
    return hr;
}
} // namespace

RVCompactStreetDirection::RVCompactStreetDirection() noexcept
{
    InitDirectionStrings(m_fields.strings.Strings, host::ids::CLSID_StringArray);
    InitDirectionStringTypes(m_fields.strings.StringTypes);
}

HRESULT RVCompactStreetDirection::InternalQueryInterface(REFIID riid, void** ppv)
{
    // The class lists only the newest interface of each family among its faces, so the older ids
    // are answered here with the newer face. The base handles the rest, including IPersist.
    if (riid == IidOf<IRVCompactStreetDirection>())
        return AnswerFace(static_cast<IRVCompactStreetDirection2*>(this), ppv);
    if (riid == IidOf<IRVCompactStreetDirectionImpl>() ||
        riid == IidOf<IRVCompactStreetDirectionImpl2>())
        return AnswerFace(static_cast<IRVCompactStreetDirectionImpl3*>(this), ppv);
    return PersistedResult::InternalQueryInterface(riid, ppv);
}

HRESULT RVCompactStreetDirection::CompressedText(std::u16string& text)
{
    // A stored text wins over the geometry; encoding happens only when the text is empty and a
    // geometry is held. With neither, the result is an empty text and S_OK.
    if (m_fields.compressedGeometry.empty() && m_geometry)
    {
        BstrOwner encoded;
        const HRESULT hr = EncodeCompressedGeometry(m_xyResolution, m_zResolution, m_mResolution,
                                                    m_geometry.Get(), encoded.Put());
        if (FAILED(hr))
            return hr;
        // The encoded text is kept in the fields, so later calls and saves reuse it instead of
        // encoding again.
        m_fields.compressedGeometry.assign(encoded.View());
    }
    text = m_fields.compressedGeometry;
    return S_OK;
}

// --- IRVCompactStreetDirection2 ---

HRESULT RVCompactStreetDirection::get_Length(double* length)
{
    return PutOut(length, m_fields.length);
}

HRESULT RVCompactStreetDirection::get_Time(double* time) { return PutOut(time, m_fields.time); }

HRESULT RVCompactStreetDirection::get_Text(BSTR* text) { return PutText(text, m_fields.text); }

HRESULT RVCompactStreetDirection::get_CompressedGeometry(BSTR* text)
{
    // The out pointer is cleared before any work, so a failed encoding hands the caller null and
    // not a stale pointer.
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    return RunAtBoundary(
        [&]
        {
            std::u16string compressed;
            const HRESULT hr = CompressedText(compressed);
            return FAILED(hr) ? hr : PutText(text, compressed);
        });
}

// A DATE carried as a double, counted in days. The UTC offset is subtracted from it directly, so
// it has to be in days as well.
HRESULT RVCompactStreetDirection::get_ETA(double* eta) { return PutOut(eta, m_fields.eta); }

HRESULT RVCompactStreetDirection::get_ManeuverType(std::int32_t* type)
{
    return PutOut(type, m_fields.maneuverType);
}

HRESULT RVCompactStreetDirection::get_TurnAngle(double* angle)
{
    return PutOut(angle, m_fields.turnAngle);
}

HRESULT RVCompactStreetDirection::get_DepartBearing(double* bearing)
{
    return PutOut(bearing, m_fields.departBearing);
}

HRESULT RVCompactStreetDirection::get_GeneralBearing(double* bearing)
{
    return PutOut(bearing, m_fields.generalBearing);
}

HRESULT RVCompactStreetDirection::get_Events(host::IObjectArray** events)
{
    return m_fields.events.CopyTo(events);
}

HRESULT RVCompactStreetDirection::get_StringCount(std::int32_t* count)
{
    return GetDirectionStringCount(m_fields.strings, count);
}

HRESULT RVCompactStreetDirection::get_String(std::int32_t index, BSTR* text)
{
    return GetDirectionString(m_fields.strings, index, text);
}

HRESULT RVCompactStreetDirection::get_StringType(std::int32_t index, std::int32_t* type)
{
    return GetDirectionStringType(m_fields.strings, index, type);
}

// --- IRVCompactStreetDirectionImpl3 ---

HRESULT RVCompactStreetDirection::put_Length(double length)
{
    // The setters leave m_dirty alone: kTracksDirty is false, so IsDirty answers S_OK whatever the
    // flag holds. Turning tracking on would mean setting the flag in each of them.
    m_fields.length = length;
    return S_OK;
}

HRESULT RVCompactStreetDirection::put_Time(double time)
{
    m_fields.time = time;
    return S_OK;
}

HRESULT RVCompactStreetDirection::put_Text(BSTR text)
{
    // The assignment may allocate and throw, so it runs inside RunAtBoundary, unlike the setters
    // of plain numbers.
    return RunAtBoundary([&] { m_fields.text.assign(BstrView(text)); });
}

HRESULT RVCompactStreetDirection::put_CompressedGeometry(BSTR text)
{
    return RunAtBoundary(
        [&]
        {
            m_fields.compressedGeometry.assign(BstrView(text));
            // The geometry is dropped so that the text given is the only source left; otherwise an
            // empty text would be filled again from the old geometry. It goes after the
            // assignment, so an allocation failure there keeps both old values.
            m_geometry.Reset();
        });
}

HRESULT RVCompactStreetDirection::put_ETA(double eta)
{
    m_fields.eta = eta;
    return S_OK;
}

HRESULT RVCompactStreetDirection::put_ManeuverType(std::int32_t type)
{
    m_fields.maneuverType = type;
    return S_OK;
}

HRESULT RVCompactStreetDirection::put_TurnAngle(double angle)
{
    m_fields.turnAngle = angle;
    return S_OK;
}

HRESULT RVCompactStreetDirection::put_DepartBearing(double bearing)
{
    m_fields.departBearing = bearing;
    return S_OK;
}

HRESULT RVCompactStreetDirection::put_GeneralBearing(double bearing)
{
    m_fields.generalBearing = bearing;
    return S_OK;
}

HRESULT RVCompactStreetDirection::putref_Events(host::IObjectArray* events)
{
    // The list is held by reference, not copied: changes the caller makes to it later show up in
    // what is saved.
    if (events != m_fields.events.Get())
        m_fields.events = events;
    return S_OK;
}

HRESULT RVCompactStreetDirection::AddString(BSTR text, std::int32_t type)
{
    return AddDirectionString(m_fields.strings, text, type);
}

HRESULT RVCompactStreetDirection::put_UTCOffset(double offset)
{
    m_fields.utcOffset = offset;
    // The flag tells a given offset of 0 from no offset at all, which the number alone could not.
    m_fields.hasUtcOffset = true;
    return S_OK;
}

HRESULT RVCompactStreetDirection::get_UTCOffset(double* offset)
{
    return GivenUtcOffset(m_fields.hasUtcOffset, m_fields.utcOffset, offset);
}

HRESULT RVCompactStreetDirection::SetGeometry(host::IGeometry* geometry,
                                              double xyResolution,
                                              double zResolution,
                                              double mResolution)
{
    if (geometry != m_geometry.Get())
        m_geometry = geometry;
    // The resolutions are taken even when the same geometry is set again. Nothing is encoded here;
    // CompressedText uses them when the text is first needed.
    m_xyResolution = xyResolution;
    m_zResolution = zResolution;
    m_mResolution = mResolution;
    return S_OK;
}

HRESULT RVCompactStreetDirection::get_Geometry(host::IGeometry** geometry)
{
    if (geometry == nullptr)
        return E_POINTER;
    *geometry = nullptr;
    // No geometry is a success code with a null result, so callers must test the pointer or S_OK,
    // not just SUCCEEDED. This is also the state after put_CompressedGeometry.
    if (!m_geometry)
        return S_FALSE;
    // QueryInterface adds the reference that the caller then owns and releases.
    return m_geometry->QueryInterface(IidOf<host::IGeometry>(), reinterpret_cast<void**>(geometry));
}

// --- the stream and XML forms ---

HRESULT RVCompactStreetDirection::WriteForm(IStream* stream, std::int32_t clearDirty)
{
    // The table is indexed by document version: 3 gives form 0, 6 gives form 1 and 9 gives form 2.
    // Versions 0 to 2 give -1, and the save succeeds with nothing written.
    const std::int16_t version =
        QmStreamGetSaveVersion(QmStreamGetDocumentVersion(stream),
                               static_cast<std::int32_t>(std::size(kSaveVersions)), kSaveVersions);
    if (version < 0)
        return S_OK;
    // The text is prepared before the first write, so a failed encoding or a malformed header
    // leaves the stream untouched. The XY conversion works on this local copy and the stored text
    // keeps its full form.
    std::u16string compressed;
    HRESULT hr = CompressedText(compressed);
    if (SUCCEEDED(hr) && version == 0)
        hr = XYForm(compressed);
    // The form number goes first because ReadForm needs it to know which rows follow. From here on
    // the first failure stops the chain, and rows already written stay in the stream.
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, version);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.length);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.time);
    if (SUCCEEDED(hr))
        hr = WriteString(m_fields.text.c_str(), stream);
    if (SUCCEEDED(hr))
        hr = WriteString(compressed.c_str(), stream);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.eta);
    // The type is mapped by the document version, not the form number, as form 1 alone spans
    // versions 4 to 8. The field itself is not changed.
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, ManeuverTypeForVersion(QmStreamGetDocumentVersion(stream),
                                                               m_fields.maneuverType));
    if (FAILED(hr) || version < 1)
        return hr;
    hr = QmStreamWriteValue(stream, m_fields.turnAngle);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.departBearing);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.generalBearing);
    // clearDirty is passed on so that the nested objects are saved under the same request as this
    // one.
    if (SUCCEEDED(hr))
        hr = WriteEventArray(stream, m_fields.events.Get(), clearDirty);
    if (SUCCEEDED(hr))
        hr = SaveObject(m_fields.strings.Strings.Get(), stream, clearDirty);
    if (SUCCEEDED(hr))
        hr = SaveObject(m_fields.strings.StringTypes.Get(), stream, clearDirty);
    if (FAILED(hr) || version < 2)
        return hr;
    // Both rows are written even without an offset, so form 2 has the same layout either way and
    // the reader need not branch on the flag.
    hr = QmStreamWriteValue(stream, static_cast<std::uint8_t>(m_fields.hasUtcOffset ? 1 : 0));
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.utcOffset);
    return hr;
}

HRESULT RVCompactStreetDirection::ReadForm(IStream* stream, CompactDirectionFields& read)
{
    // Rows of a newer form than the stream's keep their values.
    std::int16_t version = 0;
    HRESULT hr = ReadSavedFormVersion(stream, kSaveVersions, kNewestForm, version);
    // A negative form number comes back with a success code and the fields untouched, matching a
    // save that wrote nothing.
    if (FAILED(hr) || version < 0)
        return hr;
    BstrOwner text;
    BstrOwner compressed;
    hr = QmStreamReadValue(stream, read.length);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.time);
    if (SUCCEEDED(hr))
        hr = ReadString(text.Put(), stream);
    if (SUCCEEDED(hr))
        hr = ReadString(compressed.Put(), stream);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.eta);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.maneuverType);
    if (FAILED(hr))
        return hr;
    // Form 0 ends after these rows, and its compressed text is stored as read, in the XY form. If
    // the text read is empty, a geometry still held is encoded at the next request.
    read.text.assign(text.View());
    read.compressedGeometry.assign(compressed.View());
    if (version < 1)
        return S_OK;
    hr = QmStreamReadValue(stream, read.turnAngle);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.departBearing);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.generalBearing);
    if (SUCCEEDED(hr))
        hr = ReadEventArray(stream, read.events);
    // Strings come before their types, in the order WriteForm saved them.
    if (SUCCEEDED(hr))
        hr = LoadDirectionStrings(read.strings, stream);
    if (SUCCEEDED(hr))
        hr = LoadDirectionStringTypes(read.strings, stream);
    if (FAILED(hr) || version < 2)
        return hr;
    std::uint8_t hasUtcOffset = 0;
    hr = QmStreamReadValue(stream, hasUtcOffset);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.utcOffset);
    read.hasUtcOffset = hasUtcOffset != 0;
    return hr;
}

HRESULT RVCompactStreetDirection::WriteXml(IXMLSerializeData* data)
{
    HRESULT hr = data->put_TypeName(XmlTypeName());
    if (SUCCEEDED(hr))
        hr = data->put_TypeNamespaceURI(kTovuNamespace);
    std::int32_t version = 0;
    if (SUCCEEDED(hr))
        hr = DocumentVersion(data, version);
    std::u16string compressed;
    if (SUCCEEDED(hr))
        hr = CompressedText(compressed);
    // XML has no version that writes nothing: any version below 4 gets the short form with the XY
    // text.
    if (SUCCEEDED(hr) && version < kFullFormVersion)
        hr = XYForm(compressed);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kLength, m_fields.length);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kTime, m_fields.time);
    if (SUCCEEDED(hr))
        hr = data->AddString(kText, BstrOwner(m_fields.text));
    if (SUCCEEDED(hr))
        hr = data->AddString(kCompressedGeometry, BstrOwner(compressed));
    if (SUCCEEDED(hr))
        hr = data->AddDate(kEta, m_fields.eta);
    if (SUCCEEDED(hr))
        hr = data->AddString(
            kManeuverType,
            BstrOwner(ManeuverTypeName(ManeuverTypeForVersion(version, m_fields.maneuverType))));
    if (FAILED(hr) || version < kFullFormVersion)
        return hr;
    hr = data->AddDouble(kTurnAngle, m_fields.turnAngle);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kDepartBearing, m_fields.departBearing);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kGeneralBearing, m_fields.generalBearing);
    // The stream form passes a missing list on as null, while here an array is made first and a
    // failure to make it ends the writing.
    if (SUCCEEDED(hr) && !m_fields.events)
        hr = host::CreatePlatformArray(m_fields.events);
    if (SUCCEEDED(hr))
        hr = SerializeEvents(data, m_fields.events.Get());
    if (SUCCEEDED(hr))
        hr = SerializeDirectionStrings(m_fields.strings, data);
    // The offset itself is not written, only the arrival in UTC. An ETA of 45000.5 with an offset
    // of -0.25 (six hours behind) gives 45000.75.
    if (SUCCEEDED(hr) && version >= kArriveTimeUtcVersion && m_fields.hasUtcOffset)
        hr = data->AddDate(kArriveTimeUtc, m_fields.eta - m_fields.utcOffset);
    return hr;
}

HRESULT RVCompactStreetDirection::ReadXml(IXMLSerializeData* data, CompactDirectionFields& read)
{
    std::u16string maneuverType;
    bool hasManeuverType = false;
    std::int32_t index = -1;
    HRESULT hr = ReadDoubleElement(data, kLength, read.length);
    if (SUCCEEDED(hr))
        hr = ReadDoubleElement(data, kTime, read.time);
    if (SUCCEEDED(hr))
        hr = ReadTextElement(data, kText, read.text);
    if (SUCCEEDED(hr))
        hr = ReadTextElement(data, kCompressedGeometry, read.compressedGeometry);
    if (SUCCEEDED(hr))
        hr = ReadDateElement(data, kEta, read.eta);
    // Presence is checked separately because an absent element leaves the name empty, and
    // converting that would overwrite the type already held.
    if (SUCCEEDED(hr) && FindElement(data, kManeuverType, index))
    {
        hasManeuverType = true;
        hr = ReadTextElement(data, kManeuverType, maneuverType);
    }
    // No version is consulted when reading: elements missing from an older document are simply not
    // found.
    if (SUCCEEDED(hr))
        hr = ReadDoubleElement(data, kTurnAngle, read.turnAngle);
    if (SUCCEEDED(hr))
        hr = ReadDoubleElement(data, kDepartBearing, read.departBearing);
    if (SUCCEEDED(hr))
        hr = ReadDoubleElement(data, kGeneralBearing, read.generalBearing);
    if (SUCCEEDED(hr))
        hr = DeserializeEvents(data, read.events);
    if (SUCCEEDED(hr))
        hr = DeserializeDirectionStrings(read.strings, data);
    if (FAILED(hr))
        return hr;
    if (hasManeuverType)
        read.maneuverType = ManeuverTypeFromName(maneuverType.c_str());
    // This must follow the reading of the ETA, from which the offset is recovered: 45000.5 -
    // 45000.75 = -0.25. Without the element, an offset held before stays in place.
    DATE arriveTimeUtc = 0.0;
    if (FindElement(data, kArriveTimeUtc, index) && SUCCEEDED(data->GetDate(index, &arriveTimeUtc)))
    {
        read.hasUtcOffset = true;
        read.utcOffset = read.eta - arriveTimeUtc;
    }
    return S_OK;
}
} // namespace rovadel::com
