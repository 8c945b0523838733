#pragma once

// RVCompactStreetDirections: the compact street directions of one route
// (com/IRVCompactStreetDirections.h), with one stream form and one XML form at every document
// version.

#include "com/IRVCompactStreetDirections.h"
#include "com/ResultArrays.h"
#include "com/Unknown.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>
#include <string>

namespace rovadel::com
{
class RVCompactStreetDirections final : public UnknownObject<IRVCompactStreetDirections,
                                                             IRVCompactStreetDirectionsImpl,
                                                             IPersistStream,
                                                             IXMLSerialize,
                                                             IDocumentVersionSupport,
                                                             IXMLVersionSupport>
{
  public:
    // The one version of the stream form, written at every document version.
    static constexpr std::int16_t kStreamVersion = 0;
    // The oldest document version the directions are supported at.
    static constexpr std::int32_t kMinimumVersion = 3;

    // Route 0 without name, summary or maneuvers' array; clean.
    RVCompactStreetDirections() noexcept = default;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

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

    // IPersistStream: int16 version 0, the route id, the name, then the summary and the maneuvers'
    // array as objects (null while there is none), whatever the document version; GetSizeMax
    // answers 2. Load takes the version 0 form (a negative version too) into new fields and takes
    // them only when the whole form was read: a failed Load answers the reader's error and changes
    // nothing; a complete one makes the object clean.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // IXMLSerialize: type "RVCompactStreetDirections"; "RouteID", "RouteName" when it is not
    // empty, "Summary" and "Directions" for the objects held. Deserialize reads "Summary" as an
    // RVCompactStreetDirectionSummary when the element records no type, and changes nothing unless
    // every element present was read; absent elements keep their fields; the dirty flag stays.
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
        std::int32_t routeId = 0;
        std::u16string routeName;
        // Held through the face it was given or read as.
        ComPtr<IUnknown> summary;
        ComPtr<IRVCompactStreetDirectionArray> directions;
    };

    // Makes the maneuvers' array when none is held; the creation's failure is answered.
    HRESULT EnsureCompactDirectionArray();
    HRESULT WriteForm(IStream* stream, std::int32_t clearDirty);
    static HRESULT ReadForm(IStream* stream, Fields& read);
    HRESULT WriteXml(IXMLSerializeData* data);
    static HRESULT ReadXml(IXMLSerializeData* data, Fields& read);

    Fields m_fields;
    bool m_dirty = false;
};
} // namespace rovadel::com
