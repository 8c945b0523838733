/*
 * Holds the three totals and the optional extent of a route's directions and converts them to and
 * from a stream form and an XML form. Setters change m_fields and raise m_dirty; getters copy
 * values out. The writers take their values from m_fields, while ReadForm and ReadXml fill a
 * separate record given by the caller, so a read that stops half way does not touch m_fields here.
 * In each form a step runs only while the earlier ones succeeded, so the first failure is the one
 * returned.
 */
#include "RVCompactStreetDirectionSummary.h"

#include "ResultPersistence.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/OutParams.h"
#include "platform/qm/Stream.h"

namespace rovadel::com
{
namespace
{
// These names are the XML element names that WriteXml and ReadXml share. Changing one means that
// documents already written no longer match it.
constexpr ConstBstr kTotalLength(u"TotalLength");
constexpr ConstBstr kTotalTime(u"TotalTime");
constexpr ConstBstr kTotalDriveTime(u"TotalDriveTime");
constexpr ConstBstr kEnvelope(u"Envelope");
// The host type the envelope is read as.
constexpr ConstBstr kEnvelopeType(u"Envelope");
} // namespace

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
    // Holding no envelope is not an error: the caller gets S_OK with a null pointer and has to
    // test the pointer.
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
    // Null is refused, so an envelope once held can be replaced through this method but not
    // removed.
    if (envelope == nullptr)
        return E_POINTER;
    if (envelope != m_fields.envelope.Get())
        m_fields.envelope = envelope;
    // Set even when the same envelope is given again and the assignment was skipped.
    m_dirty = true;
    return S_OK;
}

// --- the stream and XML forms ---

HRESULT RVCompactStreetDirectionSummary::WriteForm(IStream* stream, std::int32_t clearDirty)
{
    // The version goes first because ReadForm checks it before it reads any value. The values
    // after it carry no names, so their order here must match ReadForm exactly.
    HRESULT hr = QmStreamWriteValue(stream, kStreamVersion);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.totalLength);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.totalTime);
    if (SUCCEEDED(hr))
        hr = QmStreamWriteValue(stream, m_fields.totalDriveTime);
    // Called for a null envelope too, so the object's place in the stream is always filled and
    // ReadForm can load it without a test.
    if (SUCCEEDED(hr))
        hr = SaveObject(m_fields.envelope.Get(), stream, clearDirty);
    return hr;
}

HRESULT RVCompactStreetDirectionSummary::ReadForm(IStream* stream, CompactSummaryFields& read)
{
    std::int16_t version = 0;
    HRESULT hr = ReadFormVersion(stream, kStreamVersion, version);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.totalLength);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.totalTime);
    if (SUCCEEDED(hr))
        hr = QmStreamReadValue(stream, read.totalDriveTime);
    if (SUCCEEDED(hr))
        hr = LoadObject(read.envelope.Put(), stream);
    // On failure read may be partly filled: if totalDriveTime cannot be read, totalLength and
    // totalTime already hold the stream's values.
    return hr;
}

HRESULT RVCompactStreetDirectionSummary::WriteXml(IXMLSerializeData* data)
{
    HRESULT hr = data->put_TypeName(XmlTypeName());
    if (SUCCEEDED(hr))
        hr = data->put_TypeNamespaceURI(kTovuNamespace);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kTotalLength, m_fields.totalLength);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kTotalTime, m_fields.totalTime);
    if (SUCCEEDED(hr))
        hr = data->AddDouble(kTotalDriveTime, m_fields.totalDriveTime);
    // XML elements are looked up by name, so a missing envelope can simply be left out, which the
    // positional stream form cannot do.
    if (SUCCEEDED(hr) && m_fields.envelope)
        hr = data->AddObject(kEnvelope, m_fields.envelope.Get());
    return hr;
}

HRESULT RVCompactStreetDirectionSummary::ReadXml(IXMLSerializeData* data,
                                                 CompactSummaryFields& read)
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
} // namespace rovadel::com
