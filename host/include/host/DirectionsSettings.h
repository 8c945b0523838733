#pragma once

// The directions settings of a network dataset, as its faces hand them to the directions setup:
// the dataset's settings (INetworkDataset::get_Directions) and each source's settings
// (INetworkSource::get_Directions). They answer what the network stores (docs/network-format.md).
// The conventions of host/network/NetworkDataset.h hold; an empty text is answered as an empty
// BSTR, never as a failure.

#include "host/NetworkIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
// A list of objects; each item is asked for the face the caller needs.
struct IObjectList : IUnknown
{
    ROVADEL_INTERFACE(IObjectList, ids::kIidObjectList);

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    virtual HRESULT get_Item(std::int32_t index, IUnknown** item) = 0;
};

// The dataset's directions settings. The object also answers INetworkDirectionsAttributeMappings,
// INetworkDirectionsSignposts and INetworkDirectionsRoadSplits.
struct INetworkDirections : IUnknown
{
    ROVADEL_INTERFACE(INetworkDirections, ids::kIidNetworkDirections);

    virtual HRESULT get_LengthAttributeName(BSTR* name) = 0;
    virtual HRESULT get_TimeAttributeName(BSTR* name) = 0;
    virtual HRESULT get_RoadClassAttributeName(BSTR* name) = 0;
    // One of NetworkUnits; kUnitsMiles when not stored.
    virtual HRESULT get_DefaultOutputLengthUnits(std::int32_t* units) = 0;
};

// One mapping of a configuration name to a network attribute.
struct IDirectionsAttributeMapping : IUnknown
{
    ROVADEL_INTERFACE(IDirectionsAttributeMapping, ids::kIidDirectionsAttributeMapping);

    virtual HRESULT get_Key(BSTR* configurationName) = 0;
    virtual HRESULT get_AttributeName(BSTR* name) = 0;
};

// The settings' attribute mappings (items answer IDirectionsAttributeMapping).
struct INetworkDirectionsAttributeMappings : IUnknown
{
    ROVADEL_INTERFACE(INetworkDirectionsAttributeMappings,
                      ids::kIidNetworkDirectionsAttributeMappings);

    // S_OK and null when none are stored.
    virtual HRESULT get_AttributeMappings(IObjectList** mappings) = 0;
};

struct INetworkDirectionsSignposts : IUnknown
{
    ROVADEL_INTERFACE(INetworkDirectionsSignposts, ids::kIidNetworkDirectionsSignposts);

    // Empty when the network has no signposts; "dataset:class" names a class inside a feature
    // dataset.
    virtual HRESULT get_SignpostFeatureClassName(BSTR* name) = 0;
    virtual HRESULT get_SignpostStreetsTableName(BSTR* name) = 0;
};

struct INetworkDirectionsRoadSplits : IUnknown
{
    ROVADEL_INTERFACE(INetworkDirectionsRoadSplits, ids::kIidNetworkDirectionsRoadSplits);

    virtual HRESULT get_RoadSplitsTableName(BSTR* name) = 0;
};

// The street-name fields of one name set: prefix direction, prefix type, street name, suffix type,
// suffix direction (in this order; the street name is the one required).
struct IStreetNameFields : IUnknown
{
    ROVADEL_INTERFACE(IStreetNameFields, ids::kIidStreetNameFields);

    virtual HRESULT get_PrefixDirectionFieldName(BSTR* name) = 0;
    virtual HRESULT get_PrefixTypeFieldName(BSTR* name) = 0;
    virtual HRESULT get_StreetNameFieldName(BSTR* name) = 0;
    virtual HRESULT get_SuffixTypeFieldName(BSTR* name) = 0;
    virtual HRESULT get_SuffixDirectionFieldName(BSTR* name) = 0;
};

// The further fields of a name set: full name, highway direction, language (in this order).
struct IStreetNameFields2 : IUnknown
{
    ROVADEL_INTERFACE(IStreetNameFields2, ids::kIidStreetNameFields2);

    virtual HRESULT get_FullNameFieldName(BSTR* name) = 0;
    virtual HRESULT get_HighwayDirectionFieldName(BSTR* name) = 0;
    virtual HRESULT get_LanguageFieldName(BSTR* name) = 0;
};

// A source's shields.
struct IShields : IUnknown
{
    ROVADEL_INTERFACE(IShields, ids::kIidShields);

    // VARIANT_TRUE: one field holds type and number together.
    virtual HRESULT get_UseCombinedField(VARIANT_BOOL* combined) = 0;
    virtual HRESULT get_CombinedFieldName(BSTR* name) = 0;
    virtual HRESULT get_TypeFieldName(BSTR* name) = 0;
    virtual HRESULT get_NumberFieldName(BSTR* name) = 0;
    virtual HRESULT get_ShieldDescriptionCount(std::int32_t* count) = 0;
    virtual HRESULT get_ShieldType(std::int32_t index, BSTR* type) = 0;
    virtual HRESULT get_ShieldDescription(std::int32_t index, BSTR* description) = 0;
};

// One mapping of a directions attribute to source fields: field 0 for both directions, 1 for
// travel along the feature, 2 against it (any may be empty).
struct IAttributeFieldMapping : IUnknown
{
    ROVADEL_INTERFACE(IAttributeFieldMapping, ids::kIidAttributeFieldMapping);

    virtual HRESULT get_AttributeName(BSTR* name) = 0;
    virtual HRESULT get_FieldName(std::int32_t index, BSTR* name) = 0;
};

// A source's attribute field mappings (items answer IAttributeFieldMapping).
struct ISourceAttributeFieldMappings : IUnknown
{
    ROVADEL_INTERFACE(ISourceAttributeFieldMappings, ids::kIidSourceAttributeFieldMappings);

    // S_OK and null when none are stored.
    virtual HRESULT get_AttributeFieldMappings(IObjectList** mappings) = 0;
};

// A landmark source of a source: a table of landmarks along its features.
struct ILandmarkDescriptor : IUnknown
{
    ROVADEL_INTERFACE(ILandmarkDescriptor, ids::kIidLandmarkDescriptor);

    virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT get_TableName(BSTR* name) = 0;
    // Two further texts of the descriptor, kept as stored: the landmark table's name field and its
    // level field.
    virtual HRESULT get_SecondText(BSTR* text) = 0;
    virtual HRESULT get_ThirdText(BSTR* text) = 0;
    // The search distance and its units code; S_FALSE and 0 / kUnitsUnknown when not stored.
    virtual HRESULT get_SearchDistance(double* distance) = 0;
    virtual HRESULT get_SearchDistanceUnits(std::int32_t* units) = 0;
};

// A source's landmark lists (items answer ILandmarkDescriptor): landmarks at maneuvers, and
// landmarks passed along the way.
struct ISourceLandmarks : IUnknown
{
    ROVADEL_INTERFACE(ISourceLandmarks, ids::kIidSourceLandmarks);

    virtual HRESULT get_ManeuverLandmarks(IObjectList** descriptors) = 0;
    virtual HRESULT get_OnRouteLandmarks(IObjectList** descriptors) = 0;
};

// A source's directions settings. The object also answers ISourceAttributeFieldMappings and
// ISourceLandmarks.
struct INetworkSourceDirections : IUnknown
{
    ROVADEL_INTERFACE(INetworkSourceDirections, ids::kIidNetworkSourceDirections);

    virtual HRESULT get_AdminAreaFieldName(BSTR* name) = 0;
    // The name sets, primary first (items answer IStreetNameFields and IStreetNameFields2).
    virtual HRESULT get_StreetNameFields(IObjectList** sets) = 0;
    // S_OK and null when the source has no shields.
    virtual HRESULT get_Shields(IShields** shields) = 0;
};
} // namespace rovadel::host
