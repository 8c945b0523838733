#pragma once

// NetworkDescription: everything a network dataset stores, as plain values. WriteNetworkDataset
// (host/network/NetworkStore.h) writes one into a workspace; the ASCII-map builder of the tests
// fills one. docs/network-format.md describes the tables it becomes.

#include "host/NetworkIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rovadel::host
{
// A field value of a feature: none (NULL), an integer, a double or a text.
using FieldValue = std::variant<std::monostate, std::int32_t, double, std::u16string>;

struct ClassField
{
    std::u16string name;
    std::int32_t type = 0; // FieldType: kFieldInteger, kFieldDouble or kFieldString
    std::int32_t length = 0;
};

struct ClassRow
{
    // The shape: polyline parts of (x, y) points, one point for a point class, none for a table.
    std::vector<std::vector<std::pair<double, double>>> parts;
    // Values by field name; fields left out are NULL.
    std::vector<std::pair<std::u16string, FieldValue>> values;
    // The height of each point of parts, part by part, for a class with heights (a part left out,
    // or a point beyond its list, is at height 0).
    std::vector<std::vector<double>> heights{};
};

// A feature class or table to create; rows get object ids 1, 2, ... in order.
struct ClassDescription
{
    std::u16string name;
    std::int32_t shapeType = 0; // kGeometryPolyline, kGeometryPoint, or 0 for a table
    std::vector<ClassField> fields;
    std::vector<ClassRow> rows;
    // Whether the shapes carry a height per point (ClassRow::heights).
    bool hasZ = false;
};

struct NameFieldSet
{
    // Prefix direction, prefix type, street name, suffix type, suffix direction, full name,
    // highway direction, language.
    std::u16string fields[8];
};

struct ShieldsDescription
{
    bool combined = false;
    std::u16string combinedField;
    std::u16string typeField;
    std::u16string numberField;
    std::vector<std::pair<std::u16string, std::u16string>> descriptions; // type, description
};

struct AttributeFieldsDescription
{
    std::u16string attribute;
    std::u16string fields[3]; // both directions, along, against
};

struct LandmarkDescription
{
    std::int32_t kind = 0; // 0 at maneuvers, 1 on the route
    bool enabled = true;
    std::u16string table;
    std::u16string secondText;
    std::u16string thirdText;
    std::optional<double> distance;
    std::int32_t distanceUnits = kUnitsUnknown;
};

struct SourceDirectionsDescription
{
    std::u16string adminAreaField;
    std::vector<NameFieldSet> nameSets;
    std::optional<ShieldsDescription> shields;
    std::vector<AttributeFieldsDescription> attributeFields;
    std::vector<LandmarkDescription> landmarks;
};

struct SourceDescription
{
    std::int32_t id = 0;
    std::int32_t classId = 0; // 0: the same as id
    std::u16string name;      // the feature class
    std::int32_t elementType = kElementEdge;
    std::optional<SourceDirectionsDescription> directions;
};

// How one attribute's values come about for one source and direction.
struct EvaluatorDescription
{
    std::int32_t sourceId = 0;  // 0: every source without an evaluator of its own
    std::int32_t direction = 0; // 0 both, kEdgeAlong, kEdgeAgainst
    // "field" (expression: field name), "constant" (number), "length" (from the geometry, in the
    // attribute's units), "time" (expression: speed field in km/h, number: default speed),
    // "oneway" (expression: field holding "FT", "TF", "N" or anything else for both ways).
    std::u16string kind;
    std::u16string expression;
    double number = 0.0;
};

struct ParameterDescription
{
    std::u16string name;
    std::int32_t usage = kParameterRestrictionUsage;
    std::optional<double> value;
};

struct AttributeDescription
{
    std::int32_t id = 0;
    std::u16string name;
    std::int32_t usage = kUsageDescriptor;
    std::int32_t dataType = kDataDouble;
    std::int32_t units = kUnitsUnknown;
    std::vector<ParameterDescription> parameters;
    std::vector<EvaluatorDescription> evaluators;
    // A new solver obeys the restriction without being told (INetworkAttribute2).
    bool useByDefault = true;
};

struct DirectionsDescription
{
    std::u16string lengthAttribute;
    std::u16string timeAttribute;
    std::u16string roadClassAttribute;
    std::int32_t defaultLengthUnits = kUnitsMiles;
    std::vector<std::pair<std::u16string, std::u16string>> attributeMappings; // key, attribute
    std::u16string signpostFeatureClass;
    std::u16string signpostStreetsTable;
    std::u16string roadSplitsTable;
};

struct NetworkDescription
{
    std::u16string name = u"Network";
    // A spatial reference definition (such as "EPSG:3857" or WKT); empty for none.
    std::string spatialReference;
    std::int32_t mode = kNetworkModeGrouped;
    bool elementGeometry = false;
    std::u16string timeZoneAttribute;
    std::vector<std::pair<std::int32_t, std::u16string>> timeZones; // index, IANA zone id
    std::optional<DirectionsDescription> directions;
    std::vector<SourceDescription> sources;
    std::vector<AttributeDescription> attributes;
    // Feature classes and tables written with the network (sources, signposts, landmarks, ...).
    std::vector<ClassDescription> classes;
};
} // namespace rovadel::host
