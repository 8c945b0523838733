/*
 * Holds one timed event of a route (arrival date, point, typed texts and an optional UTC offset)
 * and carries it to and from streams and XML. Setters store into the members, while the text calls
 * go through the shared direction-string helpers, which work on the pair of arrays the constructor
 * sets up. Save picks its form from the stream's document version, and Load reads the same values
 * back in the same order. The XML pair works by element name instead and stores the offset
 * indirectly, as a second date. Both readers collect into locals and assign the members last.
 */
#include "RVStreetDirectionEvent.h"

#include "ResultPersistence.h"
#include "com/ClassIds.h"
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
// This text is both the class name and the type name written to XML, so changing it also changes
// the documents produced.
constexpr ConstBstr kTypeName(u"RVStreetDirectionEvent");
constexpr ConstBstr kEta(u"ETA");
constexpr ConstBstr kPoint(u"Point");
constexpr ConstBstr kArriveTimeUtc(u"ArriveTimeUTC");
// The namespace version from which "ArriveTimeUTC" is written.
constexpr std::int32_t kArriveTimeUtcVersion = 9;
// The newest save version, the first that holds the UTC offset.
constexpr std::int16_t kOffsetSaveVersion = 1;

} // namespace

RVStreetDirectionEvent::RVStreetDirectionEvent() noexcept
{
    InitDirectionStrings(m_strings.Strings, host::ids::CLSID_StringArray);
    InitDirectionStringTypes(m_strings.StringTypes);
}

const char16_t* RVStreetDirectionEvent::GetClassName() { return kTypeName.Text(); }

HRESULT RVStreetDirectionEvent::GetClassID(CLSID* classId)
{
    return CopyClassId(CLSID_RVStreetDirectionEvent, classId);
}

const char16_t* RVStreetDirectionEvent::GetErrorSource()
{
    return u"\"tovuRovadel.RVStreetDirectionEvent\"";
}

HRESULT RVStreetDirectionEvent::InternalQueryInterface(REFIID riid, void** ppv)
{
    // IPersist is the base of IPersistStream and is not itself in the class's interface list, so
    // it is answered here through the IPersistStream face. Other ids go on to the base class.
    if (riid == IidOf<IPersist>())
        return AnswerFace(static_cast<IPersistStream*>(this), ppv);
    return UnknownObject::InternalQueryInterface(riid, ppv);
}

// --- IRVStreetDirectionEvent ---

HRESULT RVStreetDirectionEvent::get_StringCount(std::int32_t* count)
{
    return GetDirectionStringCount(m_strings, count);
}

HRESULT RVStreetDirectionEvent::get_String(std::int32_t index, BSTR* text)
{
    return GetDirectionString(m_strings, index, text);
}

HRESULT RVStreetDirectionEvent::get_StringType(std::int32_t index, std::int32_t* type)
{
    return GetDirectionStringType(m_strings, index, type);
}

HRESULT RVStreetDirectionEvent::get_Point(host::IPoint** point)
{
    if (point == nullptr)
        return E_POINTER;
    m_point.CopyTo(point);
    // S_FALSE is a success code, so a caller that tests with SUCCEEDED must still check the
    // pointer before using the point.
    return m_point ? S_OK : S_FALSE;
}

HRESULT RVStreetDirectionEvent::get_ETA(double* eta) { return PutOut(eta, m_eta); }

// --- IRVStreetDirectionEventImpl ---

HRESULT RVStreetDirectionEvent::AddString(BSTR text, std::int32_t type)
{
    return AddDirectionString(m_strings, text, type);
}

HRESULT RVStreetDirectionEvent::putref_Point(host::IPoint* point)
{
    // Null is accepted and drops the current point. Putting the same object again skips the
    // assignment.
    if (point != m_point.Get())
        m_point = point;
    return S_OK;
}

HRESULT RVStreetDirectionEvent::put_ETA(double eta)
{
    m_eta = eta;
    return S_OK;
}

// The flag is what tells an offset of 0.0 from no offset at all. No setter takes it back: after
// this call, it becomes false again only through a Load whose stream holds a zero flag.
HRESULT RVStreetDirectionEvent::put_UTCOffset(double offset)
{
    m_utcOffset = offset;
    m_hasUtcOffset = true;
    return S_OK;
}

HRESULT RVStreetDirectionEvent::get_UTCOffset(double* offset)
{
    return GivenUtcOffset(m_hasUtcOffset, m_utcOffset, offset);
}

// --- IPersistStream ---

HRESULT RVStreetDirectionEvent::IsDirty() { return S_OK; }

HRESULT RVStreetDirectionEvent::Save(IStream* stream, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            // The table is indexed by document version: 3 gives -1, 6 gives 0 and 9 gives 1. A new
            // save version needs a new entry here and a matching branch in Load.
            const std::int16_t version = QmStreamGetSaveVersion(
                QmStreamGetDocumentVersion(stream),
                static_cast<std::int32_t>(std::size(kSaveVersions)), kSaveVersions);
            // Success with nothing written, not even a version number. Load returns early for the
            // same document versions, which keeps the reader in step with whatever follows in the
            // stream.
            if (version < 0)
                return S_OK;
            // The save version goes first, because Load needs it to know whether the offset values
            // follow at the end.
            HRESULT hr = QmStreamWriteValues(stream, version, m_eta);
            if (SUCCEEDED(hr))
                hr = SaveObject(m_point.Get(), stream, clearDirty);
            if (SUCCEEDED(hr))
                hr = SaveObject(m_strings.Strings.Get(), stream, clearDirty);
            if (SUCCEEDED(hr))
                hr = SaveObject(m_strings.StringTypes.Get(), stream, clearDirty);
            // Flag and offset are both written even when no offset was given, so the form of save
            // version 1 has the same layout either way and Load can read the pair unconditionally.
            if (SUCCEEDED(hr) && version >= kOffsetSaveVersion)
                hr = QmStreamWriteValues(stream, static_cast<std::uint8_t>(m_hasUtcOffset ? 1 : 0),
                                         m_utcOffset);
            return hr;
        });
}

HRESULT RVStreetDirectionEvent::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            std::int16_t version = 0;
            HRESULT hr = ReadSavedFormVersion(stream, kSaveVersions, kOffsetSaveVersion, version);
            // A negative version with a success code means that Save wrote nothing here. The event
            // then keeps its values and the call succeeds.
            if (FAILED(hr) || version < 0)
                return hr;
            // Read into new fields, taken only when the whole form was read. Empty text arrays (a
            // new event's) are filled in place: a failed read empties them again.
            double eta = 0.0;
            ComPtr<host::IPoint> point;
            const bool emptyStrings = DirectionStringsAreEmpty(m_strings);
            DirectionStrings strings;
            // The copy refers to the same array objects as the member, so texts read before a
            // failure would show in the event. That is why the failure branch below has to empty
            // them. When the event already has texts, the local starts without arrays and the old
            // ones stay out of the read.
            if (emptyStrings)
                strings = m_strings;
            // Starting from the current values matters for save version 0, which has no offset:
            // the event then keeps the one it had.
            std::uint8_t hasUtcOffset = m_hasUtcOffset ? 1 : 0;
            double utcOffset = m_utcOffset;
            // The reads must follow Save's order exactly: date, point, texts, text types, then
            // flag and offset. Each step runs only if the one before it succeeded.
            hr = QmStreamReadValue(stream, eta);
            if (SUCCEEDED(hr))
                hr = LoadObject(point.Put(), stream);
            if (SUCCEEDED(hr))
                hr = LoadDirectionStrings(strings, stream, true);
            if (SUCCEEDED(hr))
                hr = LoadDirectionStringTypes(strings, stream, true);
            if (SUCCEEDED(hr) && version >= kOffsetSaveVersion)
                hr = QmStreamReadValues(stream, hasUtcOffset, utcOffset);
            if (FAILED(hr))
            {
                if (emptyStrings)
                    EmptyDirectionStrings(m_strings);
                return hr;
            }
            // Nothing from here on can answer an error, so the new values are taken together.
            m_eta = eta;
            m_point = point;
            m_strings = strings;
            m_hasUtcOffset = hasUtcOffset != 0;
            m_utcOffset = utcOffset;
            return S_OK;
        });
}

HRESULT RVStreetDirectionEvent::GetSizeMax(ULARGE_INTEGER* size) { return ResultSizeMax(size); }

// --- IXMLSerialize ---

HRESULT RVStreetDirectionEvent::Serialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            HRESULT hr = data->put_TypeName(kTypeName);
            if (SUCCEEDED(hr))
                hr = data->put_TypeNamespaceURI(kTovuNamespace);
            std::int32_t version = 0;
            if (SUCCEEDED(hr))
                hr = DocumentVersion(data, version);
            if (SUCCEEDED(hr))
                hr = data->AddDate(kEta, m_eta);
            if (SUCCEEDED(hr))
                hr = data->AddObject(kPoint, m_point.Get());
            if (SUCCEEDED(hr))
                hr = SerializeDirectionStrings(m_strings, data);
            // The offset is written as a UTC date, not as a number. Dates count in days, so an
            // arrival of 45000.5 with an offset of -0.25 (six hours behind) gives 45000.75. Below
            // namespace version 9, or without a given offset, the element is left out.
            if (SUCCEEDED(hr) && version >= kArriveTimeUtcVersion && m_hasUtcOffset)
                hr = data->AddDate(kArriveTimeUtc, m_eta - m_utcOffset);
            return hr;
        });
}

HRESULT RVStreetDirectionEvent::Deserialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            // Read into new fields, taken only when every read succeeded; absent elements keep
            // their fields.
            double eta = m_eta;
            ComPtr<host::IPoint> point = m_point;
            DirectionStrings strings = m_strings;
            bool hasUtcOffset = m_hasUtcOffset;
            double utcOffset = m_utcOffset;
            std::int32_t index = -1;
            HRESULT hr = S_OK;
            if (FindElement(data, kEta, index))
            {
                hr = data->GetDate(index, &eta);
                if (FAILED(hr))
                    return hr;
            }
            // "Point" is passed twice because the element's name and the name of the type it is
            // read as happen to be the same.
            hr = ReadObjectElement<host::IPoint>(data, kPoint, kPoint, point);
            if (FAILED(hr))
                return hr;
            hr = DeserializeDirectionStrings(strings, data);
            if (FAILED(hr))
                return hr;
            DATE arriveTimeUtc = 0.0;
            // Must come after the arrival date is read, since the offset is the difference of the
            // two: 45000.5 - 45000.75 gives back -0.25. Without an "ETA" element, the event's
            // present arrival is used. A UTC date that cannot be read does not fail the call; the
            // offset simply stays as it was.
            if (FindElement(data, kArriveTimeUtc, index) &&
                SUCCEEDED(data->GetDate(index, &arriveTimeUtc)))
            {
                hasUtcOffset = true;
                utcOffset = eta - arriveTimeUtc;
            }
            m_eta = eta;
            m_point = point;
            m_strings = strings;
            m_hasUtcOffset = hasUtcOffset;
            m_utcOffset = utcOffset;
            return S_OK;
        });
}

// --- IDocumentVersionSupport, IXMLVersionSupport ---

HRESULT RVStreetDirectionEvent::IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported)
{
    // The minimum, 4, is also the first document version with a non-negative entry in
    // kSaveVersions. The two must change together, or an event could be called supported where
    // Save writes nothing.
    return SupportedFromVersion(kMinimumVersion, version, supported);
}

HRESULT RVStreetDirectionEvent::ConvertToSupportedObject(std::int32_t, IUnknown** converted)
{
    return NoSupportedObject(converted);
}

HRESULT RVStreetDirectionEvent::GetMinNamespace(BSTR* uri)
{
    return PutText(uri, c_xml_ns_tovu_10);
}
} // namespace rovadel::com
