#pragma once

// RVStreetDirections: the street directions of one route (com/IRVStreetDirections.h), with one
// stream form and one XML form at every document version.

#include "com/IRVStreetDirections.h"
#include "com/ResultArrays.h"
#include "com/Unknown.h"
#include "host/ValueArrays.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>
#include <string>

namespace rovadel::com
{
class RVStreetDirections final : public UnknownObject<IRVStreetDirections,
                                                      IRVStreetDirectionsImpl,
                                                      IPersistStream,
                                                      IXMLSerialize,
                                                      IDocumentVersionSupport,
                                                      IXMLVersionSupport>
{
  public:
    // The one version of the stream form, written at every document version.
    static constexpr std::int16_t kStreamVersion = 0;
    // The oldest document version the directions are supported at.
    static constexpr std::int32_t kMinimumVersion = 2;

    // Empty, with a new RVStreetDirectionArray and a new host string array (each left without
    // when it cannot be made); clean.
    RVStreetDirections() noexcept;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    // IRVStreetDirections
    HRESULT get_RouteID(std::int32_t* routeId) override;
    HRESULT get_RouteName(BSTR* name) override;
    HRESULT get_DirectionCount(std::int32_t* count) override;
    HRESULT get_Direction(std::int32_t index, IRVStreetDirection** direction) override;
    HRESULT get_Summary(IRVStreetDirection** summary) override;

    // IRVStreetDirectionsImpl: every write that succeeds marks the object dirty.
    HRESULT put_RouteID(std::int32_t routeId) override;
    HRESULT put_RouteName(BSTR name) override;
    HRESULT get_StopNameCount(std::int32_t* count) override;
    HRESULT get_StopName(std::int32_t index, BSTR* name) override;
    HRESULT AddStopName(BSTR name) override;
    HRESULT putref_Summary(IUnknown* summary) override;
    HRESULT AddDirection(IUnknown* direction) override;

    // IPersistStream: int16 version 0, the route id, the name, then the summary, the directions
    // and the stop names as objects, whatever the document version; GetSizeMax answers 2. Load
    // takes the version 0 form (a negative version too) into new fields and takes them only when
    // the whole form was read: a failed Load answers the reader's error and changes nothing.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // IXMLSerialize: type "RVStreetDirections"; "RouteID", "RouteName", and "Summary",
    // "Directions" and "StopNames" for the objects held. Deserialize changes nothing unless every
    // element present was read; absent elements keep their fields; the dirty flag stays.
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
        std::int32_t routeId = 0;
        std::u16string routeName;
        // Held through the face it was given as.
        ComPtr<IUnknown> summary;
        ComPtr<IRVStreetDirectionArray> directions;
        ComPtr<host::IStringArray> stopNames;
    };

    HRESULT WriteForm(IStream* stream, std::int32_t clearDirty);
    static HRESULT ReadForm(IStream* stream, Fields& read);
    HRESULT WriteXml(IXMLSerializeData* data);
    static HRESULT ReadXml(IXMLSerializeData* data, Fields& read);

    Fields m_fields;
    bool m_dirty = false;
};
} // namespace rovadel::com
