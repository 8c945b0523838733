#pragma once

// RVCompactStreetDirections: the compact street directions of one route
// (com/IRVCompactStreetDirections.h), with one stream form and one XML form at every document
// version.

#include "PersistedResult.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/ResultArrays.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>
#include <string>

namespace rovadel::com
{
// What a route's stream and XML forms hold.
struct CompactDirectionsFields
{
    std::int32_t routeId = 0;
    std::u16string routeName;
    // Held through the face it was given or read as.
    ComPtr<IUnknown> summary;
    ComPtr<IRVCompactStreetDirectionArray> directions;
};

class RVCompactStreetDirections final : public PersistedResult<RVCompactStreetDirections,
                                                               CompactDirectionsFields,
                                                               IRVCompactStreetDirections,
                                                               IRVCompactStreetDirectionsImpl>
{
  public:
    static constexpr const CLSID& kClassId = CLSID_RVCompactStreetDirections;
    static constexpr char16_t kClassName[] = u"RVCompactStreetDirections";
    static constexpr char16_t kErrorSource[] = u"\"tovuRovadel.RVCompactStreetDirections\"";
    // Supported from document version 3, the 9.3 namespace; dirty after a write.
    static constexpr std::int32_t kMinimumVersion = 3;
    static constexpr bool kTracksDirty = true;
    // The one version of the stream form, written at every document version.
    static constexpr std::int16_t kStreamVersion = 0;

    // Route 0 without name, summary or maneuvers' array; clean.
    RVCompactStreetDirections() noexcept = default;

    // IRVCompactStreetDirections
    HRESULT get_RouteID(std::int32_t* routeId) override;
    HRESULT get_RouteName(BSTR* name) override;
    HRESULT get_DirectionCount(std::int32_t* count) override;
    HRESULT get_Direction(std::int32_t index, IRVCompactStreetDirection** direction) override;
    HRESULT get_Summary(IRVCompactStreetDirectionSummary** summary) override;

    // IRVCompactStreetDirectionsImpl: every write that succeeds marks the object dirty.
    HRESULT put_RouteID(std::int32_t routeId) override;
    HRESULT put_RouteName(BSTR name) override;
    HRESULT putref_Summary(IUnknown* summary) override;
    HRESULT AddDirection(IUnknown* direction) override;

    // Stream form: int16 version 0, the route id, the name, then the summary and the maneuvers'
    // array as objects (null while there is none), whatever the document version; Load takes the
    // version 0 form (a negative version too) and refuses newer ones (E_FAIL).
    HRESULT WriteForm(IStream* stream, std::int32_t clearDirty);
    HRESULT ReadForm(IStream* stream, CompactDirectionsFields& read);
    // XML form: type "RVCompactStreetDirections"; "RouteID", "RouteName" when it is not empty,
    // "Summary" and "Directions" for the objects held. A "Summary" that records no type is read
    // as an RVCompactStreetDirectionSummary; absent elements keep their fields.
    HRESULT WriteXml(IXMLSerializeData* data);
    HRESULT ReadXml(IXMLSerializeData* data, CompactDirectionsFields& read);

  private:
    // Makes the maneuvers' array when none is held; the creation's failure is answered.
    HRESULT EnsureCompactDirectionArray();
};
} // namespace rovadel::com
