#include "RVCompactStreetDirectionSummary.h"

#include "ResultPersistence.h"
#include "com/ClassIds.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"
#include "platform/qm/Stream.h"

#include <utility>

namespace rovadel::com
{
namespace
{
constexpr char16_t kTypeName[] = u"RVCompactStreetDirectionSummary";
constexpr char16_t kTotalLength[] = u"TotalLength";
constexpr char16_t kTotalTime[] = u"TotalTime";
constexpr char16_t kTotalDriveTime[] = u"TotalDriveTime";
constexpr char16_t kEnvelope[] = u"Envelope";
// The host type the envelope is read as.
constexpr char16_t kEnvelopeType[] = u"Envelope";
} // namespace

const char16_t* RVCompactStreetDirectionSummary::GetClassName() { return kTypeName; }

HRESULT RVCompactStreetDirectionSummary::GetClassID(CLSID* classId)
{
    return CopyClassId(CLSID_RVCompactStreetDirectionSummary, classId);
}

const char16_t* RVCompactStreetDirectionSummary::GetErrorSource()
{
    return u"\"tovuRovadel.RVCompactStreetDirectionSummary\"";
}

HRESULT RVCompactStreetDirectionSummary::InternalQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IidOf<IPersist>())
        return AnswerFace(static_cast<IPersistStream*>(this), ppv);
    return UnknownObject::InternalQueryInterface(riid, ppv);
}

// --- IRVCompactStreetDirectionSummary ---

HRESULT RVCompactStreetDirectionSummary::get_TotalLength(double* length)
{
    return PutOut(length, m_fields.totalLength);
}

HRESULT RVCompactStreetDirectionSummary::get_TotalTime(double* time)
{
    return PutOut(time, m_fields.totalTime);
}

HRESULT RVCompactStreetDirectionSummary::get_TotalDriveTime(double* time)
{
    return PutOut(time, m_fields.totalDriveTime);
}

HRESULT RVCompactStreetDirectionSummary::get_Envelope(host::IEnvelope** envelope)
{
    if (envelope == nullptr)
        return E_POINTER;
    *envelope = nullptr;
    return m_fields.envelope ? QueryInterfaceAs(m_fields.envelope.Get(), envelope) : S_OK;
}

// --- IRVCompactStreetDirectionSummaryImpl ---

HRESULT RVCompactStreetDirectionSummary::put_TotalLength(double length)
{
    m_fields.totalLength = length;
    m_dirty = true;
    return S_OK;
}

HRESULT RVCompactStreetDirectionSummary::put_TotalTime(double time)
{
    m_fields.totalTime = time;
    m_dirty = true;
    return S_OK;
}

HRESULT RVCompactStreetDirectionSummary::put_TotalDriveTime(double time)
{
    m_fields.totalDriveTime = time;
    m_dirty = true;
    return S_OK;
}

HRESULT RVCompactStreetDirectionSummary::putref_Envelope(host::IEnvelope* envelope)
{
    if (envelope == nullptr)
        return E_POINTER;
    if (envelope != m_fields.envelope.Get())
        m_fields.envelope = envelope;
    m_dirty = true;
    return S_OK;
}

// --- IPersistStream ---

HRESULT RVCompactStreetDirectionSummary::IsDirty() { return m_dirty ? S_OK : S_FALSE; }

HRESULT RVCompactStreetDirectionSummary::Save(IStream* stream, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            const HRESULT hr = WriteForm(stream, clearDirty);
            if (SUCCEEDED(hr) && clearDirty != 0)
                m_dirty = false;
            return hr;
        });
}

HRESULT RVCompactStreetDirectionSummary::WriteForm(IStream* stream, std::int32_t clearDirty)
{
    HRESULT hr = QmStreamWriteValue(stream, kStreamVersion);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.totalLength);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.totalTime);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.totalDriveTime);
    if (SUCCEEDED(hr))
        hr = SaveObject(m_fields.envelope.Get(), stream, clearDirty);
    return hr;
}

HRESULT RVCompactStreetDirectionSummary::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            // Every version up to 0 (a negative one too) is read as version 0.
            std::int16_t version = 0;
            HRESULT hr = ReadFormVersion(stream, kStreamVersion, version);
            if (FAILED(hr))
                return hr;
            Fields read;
            hr = ReadForm(stream, read);
            if (FAILED(hr))
                return hr;
            m_fields = std::move(read);
            m_dirty = false;
            return S_OK;
        });
}

HRESULT RVCompactStreetDirectionSummary::ReadForm(IStream* stream, Fields& read)
{
    HRESULT hr = QmStreamReadValue(stream, read.totalLength);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.totalTime);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.totalDriveTime);
    if (SUCCEEDED(hr))
        hr = LoadObject(read.envelope.Put(), stream);
    return hr;
}

HRESULT RVCompactStreetDirectionSummary::GetSizeMax(ULARGE_INTEGER* size)
{
    if (size == nullptr)
        return E_POINTER;
    size->QuadPart = 2;
    return S_OK;
}

// --- IXMLSerialize ---

HRESULT RVCompactStreetDirectionSummary::Serialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary([&] { return WriteXml(data); });
}

HRESULT RVCompactStreetDirectionSummary::WriteXml(IXMLSerializeData* data)
{
    HRESULT hr = data->put_TypeName(BstrOwner(kTypeName));
    if (SUCCEEDED(hr))
        hr = data->put_TypeNamespaceURI(BstrOwner(c_xml_ns_tovu));
    if (SUCCEEDED(hr))
        hr = data->AddDouble(BstrOwner(kTotalLength), m_fields.totalLength);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(BstrOwner(kTotalTime), m_fields.totalTime);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(BstrOwner(kTotalDriveTime), m_fields.totalDriveTime);
    if (SUCCEEDED(hr) && m_fields.envelope)
        hr = data->AddObject(BstrOwner(kEnvelope), m_fields.envelope.Get());
    return hr;
}

HRESULT RVCompactStreetDirectionSummary::Deserialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            Fields read = m_fields;
            const HRESULT hr = ReadXml(data, read);
            if (SUCCEEDED(hr))
                m_fields = std::move(read);
            return hr;
        });
}

HRESULT RVCompactStreetDirectionSummary::ReadXml(IXMLSerializeData* data, Fields& read)
{
    HRESULT hr = ReadDoubleElement(data, kTotalLength, read.totalLength);
    if (SUCCEEDED(hr))
        hr = ReadDoubleElement(data, kTotalTime, read.totalTime);
    if (SUCCEEDED(hr))
        hr = ReadDoubleElement(data, kTotalDriveTime, read.totalDriveTime);
    if (SUCCEEDED(hr))
        hr = ReadObjectElement<host::IEnvelope>(data, kEnvelope, kEnvelopeType, read.envelope);
    return hr;
}

// --- IDocumentVersionSupport, IXMLVersionSupport ---

HRESULT RVCompactStreetDirectionSummary::IsSupportedAtVersion(std::int32_t version,
                                                              VARIANT_BOOL* supported)
{
    return PutOut<VARIANT_BOOL>(supported,
                                version < kMinimumVersion ? VARIANT_FALSE : VARIANT_TRUE);
}

HRESULT RVCompactStreetDirectionSummary::ConvertToSupportedObject(std::int32_t,
                                                                  IUnknown** converted)
{
    return PutOut<IUnknown*>(converted, nullptr);
}

HRESULT RVCompactStreetDirectionSummary::GetMinNamespace(BSTR* uri)
{
    return PutText(uri, c_xml_ns_tovu_93);
}
} // namespace rovadel::com
