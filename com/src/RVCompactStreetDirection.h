#pragma once

// RVCompactStreetDirection: one maneuver of compact street directions
// (com/IRVCompactStreetDirection.h), with its stream form by save version and its XML form by
// namespace version.

#include "DirectionStrings.h"
#include "com/IRVCompactStreetDirection.h"
#include "com/Unknown.h"
#include "host/ObjectArray.h"
#include "host/geometry/Geometry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>
#include <string>

namespace rovadel::com
{
class RVCompactStreetDirection final : public UnknownObject<IRVCompactStreetDirection2,
                                                            IRVCompactStreetDirectionImpl3,
                                                            IPersistStream,
                                                            IXMLSerialize,
                                                            IDocumentVersionSupport,
                                                            IXMLVersionSupport>
{
  public:
    // The save version by document version: nothing before version 3, the XY form of the
    // compressed text at 3, the angles, events and texts from 4, the UTC offset from 9.
    static constexpr std::int16_t kSaveVersions[] = {-1, -1, -1, 0, 1, 1, 1, 1, 1, 2};
    // The oldest document version a compact direction is written to.
    static constexpr std::int32_t kMinimumVersion = 3;

    // Empty, with new host string and integer arrays (left without when they cannot be made).
    RVCompactStreetDirection() noexcept;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    // IRVCompactStreetDirection2
    HRESULT get_Length(double* length) override;
    HRESULT get_Time(double* time) override;
    HRESULT get_Text(BSTR* text) override;
    HRESULT get_CompressedGeometry(BSTR* text) override;
    HRESULT get_ETA(double* eta) override;
    HRESULT get_ManeuverType(std::int32_t* type) override;
    HRESULT get_TurnAngle(double* angle) override;
    HRESULT get_DepartBearing(double* bearing) override;
    HRESULT get_GeneralBearing(double* bearing) override;
    HRESULT get_Events(host::IObjectArray** events) override;
    HRESULT get_StringCount(std::int32_t* count) override;
    HRESULT get_String(std::int32_t index, BSTR* text) override;
    HRESULT get_StringType(std::int32_t index, std::int32_t* type) override;

    // IRVCompactStreetDirectionImpl3
    HRESULT put_Length(double length) override;
    HRESULT put_Time(double time) override;
    HRESULT put_Text(BSTR text) override;
    HRESULT put_CompressedGeometry(BSTR text) override;
    HRESULT put_ETA(double eta) override;
    HRESULT put_ManeuverType(std::int32_t type) override;
    HRESULT put_TurnAngle(double angle) override;
    HRESULT put_DepartBearing(double bearing) override;
    HRESULT put_GeneralBearing(double bearing) override;
    HRESULT putref_Events(host::IObjectArray* events) override;
    HRESULT AddString(BSTR text, std::int32_t type) override;
    HRESULT put_UTCOffset(double offset) override;
    HRESULT get_UTCOffset(double* offset) override;
    HRESULT SetGeometry(host::IGeometry* geometry,
                        double xyResolution,
                        double zResolution,
                        double mResolution) override;
    HRESULT get_Geometry(host::IGeometry** geometry) override;

    // IPersistStream: always dirty; GetSizeMax answers 2. Save writes the compressed text
    // get_CompressedGeometry gives (so a held geometry is encoded first), in its XY form at save
    // version 0 (E_INVALIDARG for a stored text whose header is malformed). Load reads into new
    // fields and takes them only when the whole form was read: a failed Load answers the reader's
    // error and changes nothing. Load keeps the held geometry. At a document version where Save
    // writes nothing (before 3) Load reads nothing either.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // IXMLSerialize: type "RVCompactStreetDirection". Serialize gives a direction without events
    // an empty list first (from the 10.0 namespace), so that an empty "Events" element is written
    // and kept. Deserialize, like Load, changes nothing unless every element present was read;
    // absent elements keep their fields, an unreadable "ArriveTimeUTC" is passed over.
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
        double length = 0.0;
        double time = 0.0;
        double eta = 0.0;
        std::u16string compressedGeometry;
        std::u16string text;
        std::int32_t maneuverType = 0;
        double turnAngle = 0.0;
        double departBearing = 0.0;
        double generalBearing = 0.0;
        ComPtr<host::IObjectArray> events;
        DirectionStrings strings;
        bool hasUtcOffset = false;
        double utcOffset = 0.0;
    };

    // The stored compressed text, made from the held geometry first when there is none (a
    // failure is answered and nothing stored). Throws std::bad_alloc.
    HRESULT CompressedText(std::u16string& text);
    HRESULT WriteForm(IStream* stream, std::int16_t version, std::int32_t clearDirty);
    HRESULT ReadForm(IStream* stream, std::int16_t version, Fields& read);
    HRESULT WriteXml(IXMLSerializeData* data);
    HRESULT ReadXml(IXMLSerializeData* data, Fields& read);

    Fields m_fields;
    ComPtr<host::IGeometry> m_geometry;
    double m_xyResolution = 0.0;
    double m_mResolution = 0.0;
    double m_zResolution = 0.0;
};
} // namespace rovadel::com
