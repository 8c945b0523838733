#pragma once

// The identifiers and codes of the host's network dataset: the dataset and its attributes and
// sources, the network query with its elements and adjacency searchers, and the directions
// settings the dataset carries.
//
// Interface ids are kept as text so that each interface declares its own id with
// ROVADEL_INTERFACE(Self, ids::kIid...). Ids marked "ours" name roles that have no fixed id of the
// host; every other id is the host's own and must not change.

#include "platform/com/Guid.h"

#include <cstdint>

// Class ids are compared by value: every module keeps its own copy (no symbol for the loader to
// look up at start).
#pragma GCC visibility push(hidden)

namespace rovadel::host::ids
{
// ---- interfaces: the dataset
// --------------------------------------------------------------------- The dataset: attributes and
// sources, directions settings, time-zone attribute name.
inline constexpr char kIidNetworkDataset[] = "71E4AA21-1957-4224-B505-984C189AA520";
// The dataset with its mode value.
inline constexpr char kIidNetworkDatasetMode[] = "5299F003-FCA2-453D-AB8E-28B9AC6648B5";
// A 32-bit stamp that changes whenever the stored network changes.
inline constexpr char kIidNetworkStamp[] = "F511706E-DC11-49EA-B6E4-A95BE4AA8188";
// The dataset's spatial reference, as the directions setup reads it.
inline constexpr char kIidNetworkSpatialReference[] = "5ED64E50-A2F2-11D5-931B-0080C71A3226";
// A network attribute: name, id, data type, usage, units.
inline constexpr char kIidNetworkAttribute[] = "AE92A9B6-9C80-41B1-B84D-765F18B43625";
// Whether a solver obeys the attribute by default.
inline constexpr char kIidNetworkAttribute2[] = "7F5BE911-D98C-4B82-BDD1-F1C989A4BB7C";
// The parameters of an attribute, and one parameter.
inline constexpr char kIidNetworkAttributeParameters[] = "18793A18-1432-4B6E-ADFC-63470D92223F";
inline constexpr char kIidNetworkAttributeParameter[] = "D4EF63A8-E754-4B09-B282-AFBC6DCBF5E9";
// A network source: id, name, element type, directions settings.
inline constexpr char kIidNetworkSource[] = "10F8D75C-1D54-4F2A-8CE8-FB7D50A0DF1D";
// The class id of a source's feature class (the second id).
inline constexpr char kIidNetworkSourceClassId[] = "110FF095-02A5-4561-960E-3E52C379D5A3";

// ---- interfaces: the network query and its elements ---------------------------------------------
inline constexpr char kIidNetworkQuery[] = "73BED6FC-FDA9-45B0-A82D-1B42D52A26D0";
// The query with attributes by name and time zones.
inline constexpr char kIidNetworkQuery2[] = "F5C55877-9FBE-47DC-92CD-B49037605B9F";
// The geometry of network elements.
inline constexpr char kIidNetworkElementGeometry[] = "07F8EBE3-1378-4261-8284-35C16B8FB707";
// Whether directions should be drawn from element geometry rather than source features.
inline constexpr char kIidNetworkElementGeometryMode[] = "2D463633-4EE1-4A38-99BF-C62E2F7E3F74";
// Any element: id, type, source feature, attribute values (also the second face of a turn).
inline constexpr char kIidNetworkElement[] = "FC74A0BD-1FA9-4669-A9FE-02833FF07547";
inline constexpr char kIidNetworkEdge[] = "EADCD556-0857-41D9-9714-03B0DBB16DFB";
inline constexpr char kIidNetworkJunction[] = "E3D2D64E-C620-4262-888A-DC724A82F62D";
inline constexpr char kIidNetworkTurn[] = "E284790C-E7B0-40C5-8EA8-146323BEDEFA";
inline constexpr char kIidNetworkEdgeContainment[] = "97669D60-6FEA-450D-AAD4-A917F19FD420";
// Adjacency searchers: set-up, search, one-way answer; the result of a search (ours).
inline constexpr char kIidNetworkForwardStarSetup[] = "D68A2A0C-F2B9-47AF-8AE6-811513349546";
inline constexpr char kIidNetworkForwardStar[] = "FDE593A2-8E96-40C8-8AB2-6DA6D60AF9B9";
inline constexpr char kIidNetworkOneWay[] = "25C310EB-BFF3-4A47-A694-3F17E16FBFDA";
inline constexpr char kIidNetworkAdjacencies[] = "33D4E6C5-CDDA-4DF1-A769-A540C8A9390B";
// A list of element ids and types (ours).
inline constexpr char kIidEnumNetworkElement[] = "6C22F004-CBD4-4CBD-A5B0-6519218922A5";

// ---- interfaces: directions settings (host/DirectionsSettings.h) --------------------------------
// A list of objects: count and item (ours).
inline constexpr char kIidObjectList[] = "2400DA13-18CB-4186-A583-9BD7D60B9D6E";
// The dataset's directions settings: attribute names and default units (ours).
inline constexpr char kIidNetworkDirections[] = "315FB2D4-4E8D-44FE-9728-DDBAAC5865C8";
inline constexpr char kIidNetworkDirectionsAttributeMappings[] =
    "85301471-ABAD-49EE-AA65-FC498D75F362";
inline constexpr char kIidDirectionsAttributeMapping[] = "1AC4346C-1C68-4FE9-A5DA-FAE0EEAFC02E";
inline constexpr char kIidNetworkDirectionsSignposts[] = "E44759D6-D13B-4E36-93CE-1E755F3177D5";
inline constexpr char kIidNetworkDirectionsRoadSplits[] = "B1EC12CD-8925-45B9-8BE6-FF9DE87B7B98";
// A source's directions settings: admin area, street names, shields (ours).
inline constexpr char kIidNetworkSourceDirections[] = "215C3703-0FDB-40BB-842E-7A4E13607DCF";
inline constexpr char kIidStreetNameFields[] = "A69522DA-5C7E-439D-BB91-60CC70FF7FC0";
inline constexpr char kIidStreetNameFields2[] = "195DEE8D-4025-49AE-A76B-3A198D110FDB";
inline constexpr char kIidShields[] = "AD9E9786-980C-4762-953E-0B19AEDD2EA4";
inline constexpr char kIidSourceAttributeFieldMappings[] = "CD84E891-2B4A-4CED-83F2-DEDD9E24E16B";
inline constexpr char kIidAttributeFieldMapping[] = "83A34C32-8230-4F0E-A647-E63765CE7AF4";
inline constexpr char kIidSourceLandmarks[] = "031D0936-FFDD-4259-A549-31FAB7889CA0";
inline constexpr char kIidLandmarkDescriptor[] = "A85044B3-A490-49B6-B37B-91210E2E9375";

// ---- classes (ours)
// ------------------------------------------------------------------------------
inline constexpr CLSID CLSID_NetworkDataset =
    rovadel::com::ParseGuid("B35776A3-9124-4651-9136-D213B79922E6");
inline constexpr CLSID CLSID_NetworkEdge =
    rovadel::com::ParseGuid("A6C359E1-FC7A-411A-BC87-A984C9FBC470");
inline constexpr CLSID CLSID_NetworkJunction =
    rovadel::com::ParseGuid("7E17F05A-DAF9-4899-9546-865E9C0F9661");
inline constexpr CLSID CLSID_NetworkTurn =
    rovadel::com::ParseGuid("8895CB76-407A-4901-99DA-057429135AB8");
inline constexpr CLSID CLSID_NetworkForwardStar =
    rovadel::com::ParseGuid("06C64C4A-DD16-4310-907D-298C233E8E82");
inline constexpr CLSID CLSID_NetworkDirections =
    rovadel::com::ParseGuid("94A1D8CC-4C67-430D-971F-9398AE4849CD");
} // namespace rovadel::host::ids

namespace rovadel::host
{
// Element types (creation kinds of the query, element types of sources).
enum NetworkElementType : std::int32_t
{
    kElementJunction = 1,
    kElementEdge = 2,
    kElementTurn = 3,
};

// Directions of an edge element.
enum NetworkEdgeDirection : std::int32_t
{
    kEdgeAlong = 1,   // the source feature's digitized direction
    kEdgeAgainst = 2, // against it
};

// Usage of an attribute.
enum NetworkAttributeUsage : std::int32_t
{
    kUsageCost = 0,
    kUsageDescriptor = 1,
    kUsageRestriction = 2,
    kUsageHierarchy = 3,
};

// Data type of an attribute's values, and the VARIANT type they cross as.
enum NetworkAttributeDataType : std::int32_t
{
    kDataInteger = 0, // VT_I4
    kDataSingle = 1,  // VT_R4
    kDataDouble = 2,  // VT_R8
    kDataBoolean = 3, // VT_BOOL
};

// Usage of an attribute parameter: the restriction usage value (below 0 prohibits, above 1
// avoids).
inline constexpr std::int32_t kParameterRestrictionUsage = 1;

// Units codes of attributes and of the directions settings.
enum NetworkUnits : std::int32_t
{
    kUnitsUnknown = 0,
    kUnitsInches = 1,
    kUnitsFeet = 3,
    kUnitsYards = 4,
    kUnitsMiles = 5,
    kUnitsNauticalMiles = 6,
    kUnitsMillimeters = 7,
    kUnitsCentimeters = 8,
    kUnitsMeters = 9,
    kUnitsKilometers = 10,
    kUnitsDecimalDegrees = 11,
    kUnitsDecimeters = 12,
    kUnitsSeconds = 20,
    kUnitsMinutes = 21,
    kUnitsHours = 22,
    kUnitsDays = 23,
};

// Road-class values of the road-class descriptor.
enum RoadClass : std::int32_t
{
    kRoadClassLocal = 1, // any other street
    kRoadClassHighway = 2,
    kRoadClassRamp = 3,
    kRoadClassFerry = 4,
    kRoadClassRoundabout = 5,
    kRoadClassMajorRoad = 6,
    kRoadClassWalkway = 10,
    kRoadClassTurningArc = 11,
    kRoadClassStairs = 12,
    kRoadClassEscalator = 13,
    kRoadClassElevator = 14,
    kRoadClassPedestrianRamp = 15,
};

// Dataset type of a network dataset (IDataset::get_Type; ours).
inline constexpr std::int32_t kDatasetNetworkDataset = 19;

// The mode value of a network dataset: grouped valencies (the default) or plain adjacency counts.
inline constexpr std::int32_t kNetworkModeGrouped = 1;
inline constexpr std::int32_t kNetworkModePlainCount = 3;
} // namespace rovadel::host

#pragma GCC visibility pop
