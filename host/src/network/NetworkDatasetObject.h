/*
 * Puts the many COM interfaces of a network dataset on one object whose whole state is a shared
 * pointer to constant data. Since the methods only read that data and cache nothing, the calls can
 * come in any order, and what one returns does not depend on those before it. The elements,
 * searchers and descriptions it makes are handed the same pointer, so they do not need the dataset
 * object itself to stay alive.
 */
#pragma once

// The network dataset object: the dataset's faces and its network query over the loaded state.

#include "host/ComObject.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "network/NetworkData.h"

namespace rovadel::host::network
{
// The base list names the newest interface of each family; FindInterface answers for the older
// INetworkDataset and INetworkQuery. An interface added here needs a line there too if clients may
// ask for an older one it extends.
class NetworkDatasetObject final : public ComObject<INetworkDatasetMode,
                                                    INetworkQuery2,
                                                    INetworkStamp,
                                                    INetworkSpatialReference,
                                                    IGeoDataset,
                                                    IFeatureClassContainer,
                                                    IDataset,
                                                    IClone,
                                                    INetworkElementGeometry,
                                                    INetworkElementGeometryMode>
{
  public:
    // The data must be loaded and not null: the methods read through it without a test.
    explicit NetworkDatasetObject(NetworkDataPtr data) : m_data(std::move(data)) {}

    // The loaded network, for the host's own readers (the solver's graph).
    const NetworkDataPtr& Data() const noexcept { return m_data; }

    // INetworkDataset, INetworkDatasetMode (get_Name also serves IDataset)
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_AttributeCount(std::int32_t* count) override;
    // Valid indexes run from 0 to get_AttributeCount less one.
    HRESULT get_Attribute(std::int32_t index, INetworkAttribute** attribute) override;
    HRESULT get_AttributeByName(BSTR name, INetworkAttribute** attribute) override;
    HRESULT get_SourceCount(std::int32_t* count) override;
    HRESULT get_Source(std::int32_t index, INetworkSource** source) override;
    HRESULT get_SourceByName(BSTR name, INetworkSource** source) override;
    // Takes the source's id, where get_Source takes its position.
    HRESULT get_SourceByID(std::int32_t id, INetworkSource** source) override;
    HRESULT get_Directions(INetworkDirections** directions) override;
    HRESULT get_TimeZoneAttributeName(BSTR* name) override;
    HRESULT get_SupportsTurns(VARIANT_BOOL* supports) override;
    HRESULT get_Mode(std::int32_t* mode) override;

    // INetworkQuery, INetworkQuery2
    HRESULT CreateNetworkElement(std::int32_t type, INetworkElement** element) override;
    // The element must be one the host made, as by CreateNetworkElement; it is loaded in place.
    HRESULT QueryEdge(std::int32_t eid, std::int32_t direction, INetworkEdge* edge) override;
    HRESULT QueryJunction(std::int32_t eid, INetworkJunction* junction) override;
    HRESULT QueryTurn(std::int32_t eid, INetworkTurn* turn) override;
    HRESULT CreateForwardStar(INetworkForwardStar** searcher) override;
    HRESULT CreateForwardStarAdjacencies(INetworkAdjacencies** result) override;
    HRESULT get_ElementCount(std::int32_t type, std::int32_t* count) override;
    HRESULT ElementsOfFeature(std::int32_t sourceId,
                              std::int32_t oid,
                              IEnumNetworkElement** elements) override;
    // Gives -1 with S_FALSE when the element has no known zone.
    HRESULT get_TimeZoneIndex(INetworkElement* element, std::int32_t* zone) override;
    // Times here and in LocalToUtc are OLE dates: days, with the time of day as the fraction.
    HRESULT UtcToLocal(std::int32_t zone, double utc, double* local) override;
    HRESULT LocalToUtc(std::int32_t zone, double local, double* utc) override;

    // INetworkStamp
    HRESULT get_Stamp(std::int32_t* stamp) override;
    // INetworkSpatialReference, IGeoDataset
    HRESULT get_SpatialReference(ISpatialReference** reference) override;
    // Null with S_OK for a network without junctions.
    HRESULT get_Extent(IEnvelope** extent) override;
    // IFeatureClassContainer: the source feature classes
    HRESULT get_ClassCount(std::int32_t* count) override;
    HRESULT get_Class(std::int32_t index, IFeatureClass** featureClass) override;
    // Finds the source by name first, so only classes that are sources of this network can be
    // opened, not others in the workspace.
    HRESULT get_ClassByName(BSTR name, IFeatureClass** featureClass) override;
    // IDataset
    HRESULT get_Type(std::int32_t* type) override;
    HRESULT get_Workspace(IWorkspace** workspace) override;
    // IClone: equality is the same network of the same workspace; copies are not made.
    HRESULT Clone(IClone** copy) override;
    HRESULT Assign(IClone* source) override;
    // Loading the same network twice gives equal objects that are not identical.
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
    // INetworkElementGeometry, INetworkElementGeometryMode
    HRESULT get_ElementGeometry(std::int32_t type, std::int32_t eid, IGeometry** shape) override;
    HRESULT get_UseElementGeometry(VARIANT_BOOL* use) override;

  protected:
    // Must not throw, and gives null for an interface the object lacks.
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_NetworkDataset; }

  private:
    // The caller checks and nulls featureClass before the call.
    HRESULT OpenSourceClass(std::u16string_view name, IFeatureClass** featureClass);

    // Set once by the constructor and shared with the objects made from it.
    NetworkDataPtr m_data;
};
} // namespace rovadel::host::network
