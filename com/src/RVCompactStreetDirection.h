#pragma once

// RVCompactStreetDirection: one maneuver of compact street directions
// (com/IRVCompactStreetDirection.h), with its stream form by save version and its XML form by
// namespace version.

#include "DirectionStrings.h"
#include "PersistedResult.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirection.h"
#include "host/ObjectArray.h"
#include "host/geometry/Geometry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>
#include <string>

namespace rovadel::com
{
// What a compact direction's stream and XML forms hold.
struct CompactDirectionFields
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

class RVCompactStreetDirection final : public PersistedResult<RVCompactStreetDirection,
                                                              CompactDirectionFields,
                                                              IRVCompactStreetDirection2,
                                                              IRVCompactStreetDirectionImpl3>
{
  public:
    static constexpr const CLSID& kClassId = CLSID_RVCompactStreetDirection;
    static constexpr char16_t kClassName[] = u"RVCompactStreetDirection";
    static constexpr char16_t kErrorSource[] = u"\"tovuRovadel.RVCompactStreetDirection\"";
    // Supported from document version 3, the 9.3 namespace; always dirty.
    static constexpr std::int32_t kMinimumVersion = 3;
    static constexpr bool kTracksDirty = false;
    // The save version by document version: nothing before version 3, the XY form of the
    // compressed text at 3, the angles, events and texts from 4, the UTC offset from 9.
    static constexpr std::int16_t kSaveVersions[] = {-1, -1, -1, 0, 1, 1, 1, 1, 1, 2};

    // Empty, with new host string and integer arrays (left without when they cannot be made).
    RVCompactStreetDirection() noexcept;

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

    // Stream form by the save version of the stream's document version (nothing where it is -1,
    // and then Load reads nothing either): the compressed text get_CompressedGeometry gives (a
    // held geometry is encoded first), in its XY form at save version 0 (E_INVALIDARG for a stored
    // text whose header is malformed). Load refuses versions above 2 (E_FAIL), reads nothing more
    // for a negative one, and keeps the held geometry.
    HRESULT WriteForm(IStream* stream, std::int32_t clearDirty);
    HRESULT ReadForm(IStream* stream, CompactDirectionFields& read);
    // XML form: type "RVCompactStreetDirection", by the document's namespace version. A direction
    // without events gets an empty list first (from the 10.0 namespace), so that an empty
    // "Events" element is written and kept. Absent elements keep their fields; an unreadable
    // "ArriveTimeUTC" is passed over.
    HRESULT WriteXml(IXMLSerializeData* data);
    HRESULT ReadXml(IXMLSerializeData* data, CompactDirectionFields& read);

  protected:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;

  private:
    // The stored compressed text, made from the held geometry first when there is none (a
    // failure is answered and nothing stored). Throws std::bad_alloc.
    HRESULT CompressedText(std::u16string& text);

    ComPtr<host::IGeometry> m_geometry;
    double m_xyResolution = 0.0;
    double m_mResolution = 0.0;
    double m_zResolution = 0.0;
};
} // namespace rovadel::com
