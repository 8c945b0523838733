#pragma once

// RVStreetDirection: one item of street directions, or a route's summary
// (com/IRVStreetDirection.h), with its stream form by document version and its XML form by
// namespace version.

#include "DirectionStrings.h"
#include "com/IRVStreetDirection.h"
#include "com/Unknown.h"
#include "host/ObjectArray.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Point.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>

namespace rovadel::com
{
class RVStreetDirection final : public UnknownObject<IRVStreetDirection3,
                                                     IRVStreetDirectionImpl3,
                                                     IPersistStream,
                                                     IXMLSerialize,
                                                     IDocumentVersionSupport,
                                                     IXMLVersionSupport>
{
  public:
    // The save version by document version: nothing before version 2; the angles, maneuver type
    // and events from version 4 (and every later one, the table's last entry).
    static constexpr std::int16_t kSaveVersions[] = {-1, -1, 0, 0, 1};
    // The oldest document version a direction is written to.
    static constexpr std::int32_t kMinimumVersion = 2;

    // Empty, with a new host object array of result elements and new host string and integer
    // arrays (each left without when it cannot be made).
    RVStreetDirection() noexcept;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    // IRVStreetDirection3
    HRESULT get_StringCount(std::int32_t* count) override;
    HRESULT get_String(std::int32_t index, BSTR* text) override;
    HRESULT get_StringType(std::int32_t index, std::int32_t* type) override;
    HRESULT get_Length(double* length) override;
    HRESULT get_Time(double* time) override;
    HRESULT get_DriveTime(double* time) override;
    HRESULT get_Envelope(host::IEnvelope** envelope) override;
    HRESULT get_ManeuverPoint(host::IPoint** point) override;
    HRESULT get_ResultElementCount(std::int32_t* count) override;
    HRESULT get_ResultElement(std::int32_t index, IRVTraversalResultElement** element) override;
    HRESULT get_CumulativeLength(double* length) override;
    HRESULT get_EstimatedArrivalTime(double* arrival) override;
    HRESULT get_TurnAngle(double* angle) override;
    HRESULT get_DepartBearing(double* bearing) override;
    HRESULT get_GeneralBearing(double* bearing) override;
    HRESULT get_ManeuverType(std::int32_t* type) override;
    HRESULT get_Events(host::IObjectArray** events) override;

    // IRVStreetDirectionImpl3
    HRESULT get_PathID(std::int32_t* pathId) override;
    HRESULT put_PathID(std::int32_t pathId) override;
    HRESULT put_Length(double length) override;
    HRESULT put_Time(double time) override;
    HRESULT put_DriveTime(double time) override;
    HRESULT putref_Envelope(host::IEnvelope* envelope) override;
    HRESULT putref_ManeuverPoint(host::IPoint* point) override;
    HRESULT AddString(BSTR text, std::int32_t type) override;
    HRESULT AddResultElement(IUnknown* element) override;
    HRESULT put_CumulativeLength(double length) override;
    HRESULT put_EstimatedArrivalTime(double arrival) override;
    HRESULT put_TurnAngle(double angle) override;
    HRESULT put_DepartBearing(double bearing) override;
    HRESULT put_GeneralBearing(double bearing) override;
    HRESULT put_ManeuverType(std::int32_t type) override;
    HRESULT putref_Events(host::IObjectArray* events) override;
    HRESULT put_UTCOffset(double offset) override;
    HRESULT get_UTCOffset(double* offset) override;

    // IPersistStream: always dirty; GetSizeMax answers 2. Load reads into new fields and takes them
    // only when the whole form was read: a failed Load answers the reader's error and changes
    // nothing. At a document version where Save writes nothing (0 and 1) Load reads nothing.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // IXMLSerialize: type "RVStreetDirection". Serialize gives a direction without events an empty
    // list first, so that an empty "Events" element is written and kept. Deserialize, like Load,
    // changes nothing unless every element present was read; absent elements keep their fields,
    // except that a document without "Events" leaves the direction with none.
    HRESULT Serialize(IXMLSerializeData* data) override;
    HRESULT Deserialize(IXMLSerializeData* data) override;

    // IDocumentVersionSupport, IXMLVersionSupport: from version 2, the 9.2 namespace.
    HRESULT IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported) override;
    HRESULT ConvertToSupportedObject(std::int32_t version, IUnknown** converted) override;
    HRESULT GetMinNamespace(BSTR* uri) override;

  protected:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;

  private:
    // What the stream and XML forms read, copied whole so that a read commits at once.
    struct Fields
    {
        std::int32_t pathId = 0;
        double length = 0.0;
        double cumulativeLength = 0.0;
        double time = 0.0;
        double estimatedArrivalTime = 0.0;
        double driveTime = 0.0;
        ComPtr<host::IEnvelope> envelope;
        ComPtr<host::IPoint> maneuverPoint;
        DirectionStrings strings;
        double turnAngle = 0.0;
        double departBearing = 0.0;
        double generalBearing = 0.0;
        std::int32_t maneuverType = 0;
        ComPtr<host::IObjectArray> events;
    };

    // The form of save version `version` in a stream of document version `documentVersion`.
    HRESULT WriteForm(IStream* stream,
                      std::int32_t documentVersion,
                      std::int16_t version,
                      std::int32_t clearDirty);
    HRESULT ReadForm(IStream* stream, std::int16_t version, Fields& read);
    HRESULT WriteXml(IXMLSerializeData* data);
    HRESULT ReadXml(IXMLSerializeData* data, Fields& read);

    Fields m_fields;
    ComPtr<host::IObjectArray> m_resultElements;
    bool m_hasUtcOffset = false;
    double m_utcOffset = 0.0;
};
} // namespace rovadel::com
