#pragma once

// RVStreetDirectionEvent: one event of a direction item or compact maneuver (its arrival, point,
// typed texts and UTC offset), with its stream form by save version and its XML form by namespace
// version.

#include "DirectionStrings.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/Unknown.h"
#include "host/geometry/Point.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

namespace rovadel::com
{
class RVStreetDirectionEvent final : public UnknownObject<IRVStreetDirectionEvent,
                                                          IRVStreetDirectionEventImpl,
                                                          IPersistStream,
                                                          IXMLSerialize,
                                                          IDocumentVersionSupport,
                                                          IXMLVersionSupport>
{
  public:
    // The save version by document version: nothing before version 4, the UTC offset from 9.
    static constexpr std::int16_t kSaveVersions[] = {-1, -1, -1, -1, 0, 0, 0, 0, 0, 1};
    // The oldest document version an event is written to.
    static constexpr std::int32_t kMinimumVersion = 4;

    // Empty, with new host string and integer arrays (left without when they cannot be made).
    RVStreetDirectionEvent() noexcept;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    // IRVStreetDirectionEvent
    HRESULT get_StringCount(std::int32_t* count) override;
    HRESULT get_String(std::int32_t index, BSTR* text) override;
    HRESULT get_StringType(std::int32_t index, std::int32_t* type) override;
    HRESULT get_Point(host::IPoint** point) override;
    HRESULT get_ETA(double* eta) override;

    // IRVStreetDirectionEventImpl
    HRESULT AddString(BSTR text, std::int32_t type) override;
    HRESULT putref_Point(host::IPoint* point) override;
    HRESULT put_ETA(double eta) override;
    HRESULT put_UTCOffset(double offset) override;
    HRESULT get_UTCOffset(double* offset) override;

    // IPersistStream: always dirty; GetSizeMax answers 2. At a document version where Save writes
    // nothing (before 4) Load reads nothing either.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // IXMLSerialize: type "RVStreetDirectionEvent"; "ETA", "Point", "Strings", "StringTypes", and
    // from namespace version 9 "ArriveTimeUTC" (ETA minus the UTC offset) when the offset is given.
    HRESULT Serialize(IXMLSerializeData* data) override;
    HRESULT Deserialize(IXMLSerializeData* data) override;

    // IDocumentVersionSupport, IXMLVersionSupport: from version 4, the 10.0 namespace.
    HRESULT IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported) override;
    HRESULT ConvertToSupportedObject(std::int32_t version, IUnknown** converted) override;
    HRESULT GetMinNamespace(BSTR* uri) override;

  protected:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;

  private:
    double m_eta = 0.0;
    ComPtr<host::IPoint> m_point;
    DirectionStrings m_strings;
    bool m_hasUtcOffset = false;
    double m_utcOffset = 0.0;
};
} // namespace rovadel::com
