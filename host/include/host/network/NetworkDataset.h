#pragma once

// The host's network dataset: its attributes, sources, mode, stamp and spatial reference. The
// dataset object also answers the network query (host/network/NetworkQuery.h), IGeoDataset (its
// spatial reference and extent), IFeatureClassContainer (its source feature classes by name),
// IDataset (its name and workspace) and IClone (IsEqual: the same network of the same workspace).
// Open one with host/network/NetworkStore.h; docs/network-format.md describes what is stored.
//
// Conventions: texts cross as BSTR (an out BSTR belongs to the caller); names compare ignoring
// case; a null out pointer gives E_POINTER, an index out of range E_INVALIDARG; a lookup by name or
// id that finds nothing answers S_FALSE and null. Methods never throw.

#include "host/NetworkIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ISpatialReference;
struct INetworkDirections;
struct INetworkSourceDirections;

// One parameter of an attribute.
struct INetworkAttributeParameter : IUnknown
{
    ROVADEL_INTERFACE(INetworkAttributeParameter, ids::kIidNetworkAttributeParameter);

    virtual HRESULT get_Name(BSTR* name) = 0;
    // kParameterRestrictionUsage, or 0 for a parameter of no known use.
    virtual HRESULT get_Usage(std::int32_t* usage) = 0;
    // The value (VT_R8), VT_EMPTY when the parameter has none.
    virtual HRESULT get_Value(VARIANT* value) = 0;
};

// The parameters of an attribute (the attribute object answers it).
struct INetworkAttributeParameters : IUnknown
{
    ROVADEL_INTERFACE(INetworkAttributeParameters, ids::kIidNetworkAttributeParameters);

    virtual HRESULT get_ParameterCount(std::int32_t* count) = 0;
    virtual HRESULT get_Parameter(std::int32_t index, INetworkAttributeParameter** parameter) = 0;
};

// A network attribute.
struct INetworkAttribute : IUnknown
{
    ROVADEL_INTERFACE(INetworkAttribute, ids::kIidNetworkAttribute);

    virtual HRESULT get_Name(BSTR* name) = 0;
    // The id that element values are asked by (INetworkElement::get_AttributeValue).
    virtual HRESULT get_ID(std::int32_t* id) = 0;
    // One of NetworkAttributeDataType.
    virtual HRESULT get_DataType(std::int32_t* type) = 0;
    // One of NetworkAttributeUsage.
    virtual HRESULT get_UsageType(std::int32_t* usage) = 0;
    // One of NetworkUnits (kUnitsUnknown for restrictions and most descriptors).
    virtual HRESULT get_Units(std::int32_t* units) = 0;
};

// Whether a new solver over the network uses the attribute (a restriction: obeys it) without
// being told (the attribute object answers it).
struct INetworkAttribute2 : IUnknown
{
    ROVADEL_INTERFACE(INetworkAttribute2, ids::kIidNetworkAttribute2);

    virtual HRESULT get_UseByDefault(VARIANT_BOOL* use) = 0;
};

// A network source: one feature class (or table) whose features make elements.
struct INetworkSource : IUnknown
{
    ROVADEL_INTERFACE(INetworkSource, ids::kIidNetworkSource);

    virtual HRESULT get_ID(std::int32_t* id) = 0;
    // The name of its feature class in the workspace.
    virtual HRESULT get_Name(BSTR* name) = 0;
    // kElementJunction, kElementEdge or kElementTurn.
    virtual HRESULT get_ElementType(std::int32_t* type) = 0;
    // The source's directions settings; S_OK and null when it has none.
    virtual HRESULT get_Directions(INetworkSourceDirections** directions) = 0;
};

// The class id of a source's feature class (the id signpost, road-split and landmark rows name
// the source by).
struct INetworkSourceClassId : IUnknown
{
    ROVADEL_INTERFACE(INetworkSourceClassId, ids::kIidNetworkSourceClassId);

    virtual HRESULT get_ClassID(std::int32_t* id) = 0;
};

struct INetworkDataset : IUnknown
{
    ROVADEL_INTERFACE(INetworkDataset, ids::kIidNetworkDataset);

    virtual HRESULT get_Name(BSTR* name) = 0;
    // Attributes in their stored order (ascending id).
    virtual HRESULT get_AttributeCount(std::int32_t* count) = 0;
    virtual HRESULT get_Attribute(std::int32_t index, INetworkAttribute** attribute) = 0;
    virtual HRESULT get_AttributeByName(BSTR name, INetworkAttribute** attribute) = 0;
    // Sources in their stored order (ascending id).
    virtual HRESULT get_SourceCount(std::int32_t* count) = 0;
    virtual HRESULT get_Source(std::int32_t index, INetworkSource** source) = 0;
    virtual HRESULT get_SourceByName(BSTR name, INetworkSource** source) = 0;
    virtual HRESULT get_SourceByID(std::int32_t id, INetworkSource** source) = 0;
    // The directions settings; S_OK and null when the network has none.
    virtual HRESULT get_Directions(INetworkDirections** directions) = 0;
    // The name of the attribute whose value is an element's time-zone index; empty without time
    // zones.
    virtual HRESULT get_TimeZoneAttributeName(BSTR* name) = 0;
    // VARIANT_TRUE when the network has a turn source.
    virtual HRESULT get_SupportsTurns(VARIANT_BOOL* supports) = 0;
};

// The dataset with its mode value: kNetworkModeGrouped or kNetworkModePlainCount, as stored.
struct INetworkDatasetMode : INetworkDataset
{
    ROVADEL_INTERFACE(INetworkDatasetMode, ids::kIidNetworkDatasetMode);

    virtual HRESULT get_Mode(std::int32_t* mode) = 0;
};

struct INetworkStamp : IUnknown
{
    ROVADEL_INTERFACE(INetworkStamp, ids::kIidNetworkStamp);

    // Changes whenever the stored network is written anew.
    virtual HRESULT get_Stamp(std::int32_t* stamp) = 0;
};

struct INetworkSpatialReference : IUnknown
{
    ROVADEL_INTERFACE(INetworkSpatialReference, ids::kIidNetworkSpatialReference);

    // S_OK and null when the network has none.
    virtual HRESULT get_SpatialReference(ISpatialReference** reference) = 0;
};
} // namespace rovadel::host
