#pragma once

// RVCompactStreetDirectionSummary: the totals and extent of a route's compact street directions
// (com/IRVCompactStreetDirections.h), with one stream form and one XML form at every document
// version.

#include "com/IRVCompactStreetDirections.h"
#include "com/Unknown.h"
#include "host/geometry/Envelope.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>

namespace rovadel::com
{
class RVCompactStreetDirectionSummary final
    : public UnknownObject<IRVCompactStreetDirectionSummary,
                           IRVCompactStreetDirectionSummaryImpl,
                           IPersistStream,
                           IXMLSerialize,
                           IDocumentVersionSupport,
                           IXMLVersionSupport>
{
  public:
    // The one version of the stream form, written at every document version.
    static constexpr std::int16_t kStreamVersion = 0;
    // The oldest document version a summary is supported at.
    static constexpr std::int32_t kMinimumVersion = 3;

    // Zero totals, no envelope; clean.
    RVCompactStreetDirectionSummary() noexcept = default;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    // IRVCompactStreetDirectionSummary
    HRESULT get_TotalLength(double* length) override;
    HRESULT get_TotalTime(double* time) override;
    HRESULT get_TotalDriveTime(double* time) override;
    HRESULT get_Envelope(host::IEnvelope** envelope) override;

    // IRVCompactStreetDirectionSummaryImpl: every write that succeeds marks the object dirty.
    HRESULT put_TotalLength(double length) override;
    HRESULT put_TotalTime(double time) override;
    HRESULT put_TotalDriveTime(double time) override;
    HRESULT putref_Envelope(host::IEnvelope* envelope) override;

    // IPersistStream: int16 version 0, the three totals, then the envelope as an object, whatever
    // the document version; GetSizeMax answers 2. Load takes the version 0 form (a negative
    // version too) into new fields and takes them only when the whole form was read: a failed Load
    // answers the reader's error and changes nothing; a complete one makes the object clean.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // IXMLSerialize: type "RVCompactStreetDirectionSummary"; "TotalLength", "TotalTime",
    // "TotalDriveTime", and "Envelope" when one is held. Deserialize changes nothing unless every
    // element present was read; absent elements keep their fields; the dirty flag stays.
    HRESULT Serialize(IXMLSerializeData* data) override;
    HRESULT Deserialize(IXMLSerializeData* data) override;

    // IDocumentVersionSupport, IXMLVersionSupport: from version 3, the 9.3 namespace.
    HRESULT IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported) override;
    HRESULT ConvertToSupportedObject(std::int32_t version, IUnknown** converted) override;
    HRESULT GetMinNamespace(BSTR* uri) override;

  protected:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;

  private:
    // What the stream and XML forms read, copied whole so that a read commits at once.
    struct Fields
    {
        double totalLength = 0.0;
        double totalTime = 0.0;
        double totalDriveTime = 0.0;
        ComPtr<host::IEnvelope> envelope;
    };

    HRESULT WriteForm(IStream* stream, std::int32_t clearDirty);
    static HRESULT ReadForm(IStream* stream, Fields& read);
    HRESULT WriteXml(IXMLSerializeData* data);
    static HRESULT ReadXml(IXMLSerializeData* data, Fields& read);

    Fields m_fields;
    bool m_dirty = false;
};
} // namespace rovadel::com
