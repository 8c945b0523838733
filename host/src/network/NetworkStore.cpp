#include "host/network/NetworkStore.h"

#include "AutomationOwners.h"
#include "gdal/GdalPart.h"
#include "geodatabase/GdbSupport.h"
#include "geodatabase/HelperObjects.h"
#include "geodatabase/MemoryTable.h"
#include "geodatabase/MemoryWorkspace.h"
#include "geodatabase/StoredNumbers.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReference.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "network/NetworkData.h"
#include "network/NetworkDatasetObject.h"
#include "network/PackedValues.h"
#include "sqlite/SqliteQueries.h"
#include "platform/com/Boundary.h"
#include "platform/win/Crt.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rovadel::host
{
namespace
{
using network::FoldName;
using network::NetworkData;
using network::XY;

thread_local std::string t_lastError;
// Whether WriteNetworkDataset stores the topology (tests write networks without it, as older files
// are).
thread_local bool t_storeTopology = true;

// A failure with its HRESULT and a message for people.
class StoreError : public std::runtime_error
{
  public:
    StoreError(HRESULT hr, const std::string& message) : std::runtime_error(message), m_hr(hr) {}
    HRESULT Result() const noexcept { return m_hr; }

  private:
    HRESULT m_hr;
};

std::string Utf8(std::u16string_view text) { return crt::Utf16ToUtf8(text); }

std::u16string Wide(std::string_view utf8) { return crt::Utf8ToUtf16(utf8); }

[[noreturn]] void Fail(HRESULT hr, const std::string& what)
{
    std::string message = what;
    const std::string cause = LastGeodatabaseError();
    if (!cause.empty())
        message += ": " + cause;
    throw StoreError(hr, message);
}

void Check(HRESULT hr, const std::string& what)
{
    if (FAILED(hr))
        Fail(hr, what);
}

// The same for a fixed text, made into a message only on failure (calls on every row).
void Check(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        Fail(hr, what);
}

[[noreturn]] void Invalid(const std::string& what) { throw StoreError(E_INVALIDARG, what); }

using Bstr = detail::BstrOwner;
using Variant = detail::VariantOwner;

// ---- writing
// -------------------------------------------------------------------------------------

ComPtr<IField> MakeField(std::u16string_view name,
                         std::int32_t type,
                         std::int32_t length = 0,
                         IGeometryDef* definition = nullptr)
{
    ComPtr<IFieldEdit> field;
    Check(CreateFieldObject(field.Put()), "creating a field");
    Bstr n(name);
    Check(field->put_Name(n), "naming a field");
    Check(field->put_Type(type), "typing a field");
    if (length > 0)
        Check(field->put_Length(length), "sizing a field");
    if (definition != nullptr)
        Check(field->putref_GeometryDef(definition), "defining a shape field");
    return field.As<IField>();
}

// The positions of a class's fields by name, each name looked up once for the whole class.
class FieldPositions
{
  public:
    explicit FieldPositions(IFields* fields) : m_fields(fields) {}

    // The position of the value at place `at` in a row. The rows of a class mostly list their
    // values in one order, so the name at each place is first compared with the last row's.
    std::int32_t operator()(std::size_t at, const std::u16string& name)
    {
        if (at < m_byPlace.size() && m_byPlace[at].second >= 0 && m_byPlace[at].first == name)
            return m_byPlace[at].second;
        const std::int32_t index = (*this)(name);
        if (at >= m_byPlace.size())
            m_byPlace.resize(at + 1, {std::u16string(), -1});
        m_byPlace[at] = {name, index};
        return index;
    }

    std::int32_t operator()(const std::u16string& name)
    {
        const auto found = m_positions.find(name);
        if (found != m_positions.end())
            return found->second;
        std::int32_t index = -1;
        Bstr n(name);
        Check(m_fields->FindField(n, &index), "finding field " + Utf8(name));
        if (index < 0)
            Invalid("a row names the unknown field \"" + Utf8(name) + "\"");
        m_positions.emplace(name, index);
        return index;
    }

  private:
    ComPtr<IFields> m_fields;
    std::unordered_map<std::u16string, std::int32_t> m_positions;
    std::vector<std::pair<std::u16string, std::int32_t>> m_byPlace;
};

// A value as the interfaces carry it, into an empty variant.
void ToVariant(const FieldValue& value, Variant& v)
{
    if (const auto* i = std::get_if<std::int32_t>(&value))
    {
        v.Get()->vt = VT_I4;
        v.Get()->lVal = *i;
    }
    else if (const auto* d = std::get_if<double>(&value))
    {
        v.Get()->vt = VT_R8;
        v.Get()->dblVal = *d;
    }
    else if (const auto* t = std::get_if<std::u16string>(&value))
    {
        v.Get()->vt = VT_BSTR;
        v.Get()->bstrVal = detail::NewBstr(*t);
    }
    else
        v.Get()->vt = VT_NULL;
}

void PutFieldValue(IRowBuffer* buffer,
                   FieldPositions& positions,
                   std::size_t at,
                   const std::u16string& name,
                   const FieldValue& value)
{
    const std::int32_t index = positions(at, name);
    Variant v;
    ToVariant(value, v);
    const HRESULT hr = buffer->put_Value(index, *v);
    if (FAILED(hr))
        Check(hr, "writing field " + Utf8(name));
}

// The rows of a class of a GeoPackage go straight to its layer: each value converted and each
// shape stored as the class's insert cursor converts and stores them, without a row buffer, a
// geometry object or a copy of the row for each row. For a table or a class that takes plain
// polylines.
void AppendRows(detail::DirectRows& table,
                const ClassDescription& c,
                FieldPositions& positions,
                const std::string& what)
{
    const IID& iid = IidOf<ITable>();
    for (const ClassRow& row : c.rows)
    {
        Check(gdb::Guard(iid,
                         [&]
                         {
                             table.Begin();
                             if (c.shapeType != 0)
                                 table.SetPolyline(row.parts);
                             return S_OK;
                         }),
              what);
        bool clearShape = false;
        for (std::size_t at = 0; at < row.values.size(); ++at)
        {
            const std::u16string& name = row.values[at].first;
            const auto& value = row.values[at].second;
            const std::int32_t index = positions(at, name);
            const HRESULT hr = gdb::GuardCalls(
                iid,
                [&]
                {
                    if (index == table.ShapePosition())
                    {
                        // As a row buffer takes a value for its shape field.
                        if (!std::holds_alternative<std::monostate>(value))
                            gdb::Fail(DISP_E_TYPEMISMATCH, "a shape field takes a geometry");
                        clearShape = true;
                        return S_OK;
                    }
                    Variant v;
                    ToVariant(value, v);
                    table.WriteValue(index, *v);
                    return S_OK;
                });
            if (FAILED(hr))
                Check(hr, "writing field " + Utf8(name));
        }
        Check(gdb::Guard(iid,
                         [&]
                         {
                             table.Write(clearShape);
                             return S_OK;
                         }),
              what);
    }
}

// Load-only mode while the classes are filled: the workspace then writes their rows in one
// transaction, committed when the last class leaves the mode.
class LoadOnly
{
  public:
    explicit LoadOnly(ComPtr<IClassLoad> load) : m_load(std::move(load))
    {
        if (m_load && FAILED(m_load->put_LoadOnlyMode(VARIANT_TRUE)))
            m_load.Reset();
    }
    ~LoadOnly()
    {
        if (m_load)
            m_load->put_LoadOnlyMode(VARIANT_FALSE);
    }
    // Leaves the mode; the last class to leave commits the rows, and a failure to is reported.
    void Leave()
    {
        if (m_load)
            Check(m_load->put_LoadOnlyMode(VARIANT_FALSE), "committing the rows");
        m_load.Reset();
    }
    LoadOnly(const LoadOnly&) = delete;
    LoadOnly& operator=(const LoadOnly&) = delete;

  private:
    ComPtr<IClassLoad> m_load;
};

// Creates the class and inserts its rows; the class stays in load-only mode while loads lives.
void CreateClass(IFeatureWorkspace* workspace,
                 ISpatialReference* reference,
                 const ClassDescription& c,
                 std::vector<std::unique_ptr<LoadOnly>>& loads)
{
    ComPtr<IFieldsEdit> fields;
    Check(CreateFieldsObject(fields.Put()), "creating fields");
    Check(fields->AddField(MakeField(u"OBJECTID", kFieldObjectId).Get()), "adding a field");
    if (c.shapeType != 0)
    {
        ComPtr<IGeometryDefEdit> definition;
        Check(CreateGeometryDef(definition.Put()), "creating a geometry definition");
        Check(definition->put_GeometryType(c.shapeType), "typing a shape field");
        if (c.hasZ)
            Check(definition->put_HasZ(VARIANT_TRUE), "giving a shape field heights");
        if (reference != nullptr)
            Check(definition->putref_SpatialReference(reference), "referencing a shape field");
        Check(
            fields->AddField(
                MakeField(u"Shape", kFieldGeometry, 0, definition.As<IGeometryDef>().Get()).Get()),
            "adding a field");
    }
    for (const ClassField& f : c.fields)
        Check(fields->AddField(MakeField(f.name, f.type, f.length).Get()), "adding a field");

    Bstr name(c.name);
    const std::string what = "creating " + Utf8(c.name);
    if (c.shapeType == 0)
    {
        ComPtr<ITable> table;
        Check(workspace->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, table.Put()),
              what);
        loads.push_back(std::make_unique<LoadOnly>(table.As<IClassLoad>()));
        ComPtr<IFields> tableFields;
        Check(table->get_Fields(tableFields.Put()), what);
        FieldPositions positions(tableFields.Get());
        if (const auto gpkg = detail::DirectRowsOf(table.Get()))
        {
            AppendRows(*gpkg, c, positions, what);
            return;
        }
        ComPtr<ICursor> cursor;
        Check(table->Insert(VARIANT_TRUE, cursor.Put()), what);
        ComPtr<IRowBuffer> buffer;
        for (const ClassRow& row : c.rows)
        {
            Check(table->CreateRowBuffer(buffer.Put()), what);
            for (std::size_t at = 0; at < row.values.size(); ++at)
                PutFieldValue(buffer.Get(), positions, at, row.values[at].first,
                              row.values[at].second);
            Variant oid;
            Check(cursor->InsertRow(buffer.Get(), oid.Get()), what);
        }
        Check(cursor->Flush(), what);
        return;
    }
    ComPtr<IFeatureClass> featureClass;
    Bstr shapeName(u"Shape");
    Check(workspace->CreateFeatureClass(name, fields.Get(), nullptr, nullptr, kFeatureTypeSimple,
                                        shapeName, nullptr, featureClass.Put()),
          what);
    loads.push_back(std::make_unique<LoadOnly>(featureClass.As<IClassLoad>()));
    ComPtr<IFields> classFields;
    Check(featureClass->get_Fields(classFields.Put()), what);
    FieldPositions positions(classFields.Get());
    if (const auto gpkg = detail::DirectRowsOf(featureClass.Get());
        gpkg != nullptr && gpkg->TakesPlainPolylines() && c.shapeType == kGeometryPolyline &&
        !c.hasZ)
    {
        AppendRows(*gpkg, c, positions, what);
        return;
    }
    ComPtr<IFeatureCursor> cursor;
    Check(featureClass->Insert(VARIANT_TRUE, cursor.Put()), what);
    // Shapes are made in the class's own spatial reference object, so that storing one needs no
    // comparison of two references.
    ComPtr<ISpatialReference> classReference;
    if (auto geo = featureClass.As<IGeoDataset>())
        Check(geo->get_SpatialReference(classReference.Put()), what);
    if (!classReference)
        classReference = reference;
    ComPtr<IFeatureBuffer> buffer;
    for (const ClassRow& row : c.rows)
    {
        Check(featureClass->CreateFeatureBuffer(buffer.Put()), what);
        std::vector<std::vector<Vertex>> parts;
        for (std::size_t k = 0; k < row.parts.size(); ++k)
        {
            parts.emplace_back();
            for (std::size_t v = 0; v < row.parts[k].size(); ++v)
            {
                const auto& [x, y] = row.parts[k][v];
                const bool listed = k < row.heights.size() && v < row.heights[k].size();
                parts.back().push_back(Vertex{x, y, listed ? row.heights[k][v] : 0.0});
            }
        }
        ComPtr<IGeometry> shape;
        Check(BuildGeometry(c.shapeType, parts, c.hasZ, false, classReference.Get(), shape.Put()),
              what);
        Check(buffer->putref_Shape(shape.Get()), what);
        for (std::size_t at = 0; at < row.values.size(); ++at)
            PutFieldValue(buffer.Get(), positions, at, row.values[at].first,
                          row.values[at].second);
        Variant oid;
        Check(cursor->InsertFeature(buffer.Get(), oid.Get()), what);
    }
    Check(cursor->Flush(), what);
}

ClassField IntField(std::u16string name) { return {std::move(name), kFieldInteger, 0}; }
ClassField DoubleField(std::u16string name) { return {std::move(name), kFieldDouble, 0}; }
ClassField TextField(std::u16string name) { return {std::move(name), kFieldString, 255}; }

FieldValue Text(const std::u16string& s) { return s; }

std::u16string Number(double v)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return Wide(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

std::int32_t NewStamp()
{
    static std::atomic<std::uint32_t> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds =
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    const std::uint32_t n = counter.fetch_add(1) + 1;
    return static_cast<std::int32_t>((seconds ^ (n * 2654435761u)) & 0x7fffffffu);
}

// The network tables of a description.
// The network tables of a description; extraSettings go into network_settings after the others.
std::vector<ClassDescription>
NetworkTables(const NetworkDescription& d,
              const std::vector<std::pair<std::u16string, std::u16string>>& extraSettings)
{
    std::vector<ClassDescription> tables;

    ClassDescription settings{u"network_settings", 0, {TextField(u"Key"), TextField(u"Value")}, {}};
    auto set = [&](const char16_t* key, const std::u16string& value) {
        settings.rows.push_back({{}, {{u"Key", Text(key)}, {u"Value", Text(value)}}});
    };
    set(u"Name", d.name);
    set(u"SpatialReference", Wide(d.spatialReference));
    set(u"Mode", Number(d.mode));
    set(u"Stamp", Number(NewStamp()));
    set(u"ElementGeometry", d.elementGeometry ? u"1" : u"0");
    set(u"TimeZoneAttribute", d.timeZoneAttribute);
    set(u"HasDirections", d.directions ? u"1" : u"0");
    if (d.directions)
    {
        set(u"LengthAttribute", d.directions->lengthAttribute);
        set(u"TimeAttribute", d.directions->timeAttribute);
        set(u"RoadClassAttribute", d.directions->roadClassAttribute);
        set(u"DefaultLengthUnits", Number(d.directions->defaultLengthUnits));
        set(u"SignpostFeatureClass", d.directions->signpostFeatureClass);
        set(u"SignpostStreetsTable", d.directions->signpostStreetsTable);
        set(u"RoadSplitsTable", d.directions->roadSplitsTable);
    }
    for (const auto& [key, value] : extraSettings)
        set(key.c_str(), value);
    tables.push_back(settings);

    ClassDescription mappings{
        u"network_attribute_mappings",
        0,
        {IntField(u"Sequence"), TextField(u"ConfigurationName"), TextField(u"AttributeName")},
        {}};
    if (d.directions)
        for (std::size_t i = 0; i < d.directions->attributeMappings.size(); ++i)
            mappings.rows.push_back(
                {{},
                 {{u"Sequence", static_cast<std::int32_t>(i)},
                  {u"ConfigurationName", Text(d.directions->attributeMappings[i].first)},
                  {u"AttributeName", Text(d.directions->attributeMappings[i].second)}}});
    tables.push_back(mappings);

    ClassDescription sources{u"network_sources",
                             0,
                             {IntField(u"SourceID"), IntField(u"ClassID"), TextField(u"Name"),
                              IntField(u"ElementType"), IntField(u"HasDirections"),
                              TextField(u"AdminAreaField"), IntField(u"ShieldKind"),
                              TextField(u"ShieldCombinedField"), TextField(u"ShieldTypeField"),
                              TextField(u"ShieldNumberField")},
                             {}};
    ClassDescription names{u"network_street_names",
                           0,
                           {IntField(u"SourceID"), IntField(u"SetIndex"),
                            TextField(u"PrefixDirection"), TextField(u"PrefixType"),
                            TextField(u"StreetName"), TextField(u"SuffixType"),
                            TextField(u"SuffixDirection"), TextField(u"FullName"),
                            TextField(u"HighwayDirection"), TextField(u"Language")},
                           {}};
    ClassDescription shields{u"network_shield_descriptions",
                             0,
                             {IntField(u"SourceID"), IntField(u"Sequence"),
                              TextField(u"ShieldType"), TextField(u"Description")},
                             {}};
    ClassDescription fields{u"network_attribute_fields",
                            0,
                            {IntField(u"SourceID"), IntField(u"Sequence"),
                             TextField(u"AttributeName"), TextField(u"Field0"),
                             TextField(u"Field1"), TextField(u"Field2")},
                            {}};
    ClassDescription landmarks{u"network_landmarks",
                               0,
                               {IntField(u"SourceID"), IntField(u"Sequence"), IntField(u"Kind"),
                                IntField(u"Enabled"), TextField(u"TableName"),
                                TextField(u"SecondText"), TextField(u"ThirdText"),
                                DoubleField(u"Distance"), IntField(u"DistanceUnits")},
                               {}};
    static const char16_t* const kNameFields[] = {
        u"PrefixDirection", u"PrefixType", u"StreetName",       u"SuffixType",
        u"SuffixDirection", u"FullName",   u"HighwayDirection", u"Language"};
    for (const SourceDescription& s : d.sources)
    {
        ClassRow row{{},
                     {{u"SourceID", s.id},
                      {u"ClassID", s.classId != 0 ? s.classId : s.id},
                      {u"Name", Text(s.name)},
                      {u"ElementType", s.elementType},
                      {u"HasDirections", s.directions ? 1 : 0}}};
        if (s.directions)
        {
            const SourceDirectionsDescription& sd = *s.directions;
            row.values.push_back({u"AdminAreaField", Text(sd.adminAreaField)});
            row.values.push_back({u"ShieldKind", !sd.shields ? 0 : (sd.shields->combined ? 1 : 2)});
            if (sd.shields)
            {
                row.values.push_back({u"ShieldCombinedField", Text(sd.shields->combinedField)});
                row.values.push_back({u"ShieldTypeField", Text(sd.shields->typeField)});
                row.values.push_back({u"ShieldNumberField", Text(sd.shields->numberField)});
                for (std::size_t i = 0; i < sd.shields->descriptions.size(); ++i)
                    shields.rows.push_back(
                        {{},
                         {{u"SourceID", s.id},
                          {u"Sequence", static_cast<std::int32_t>(i)},
                          {u"ShieldType", Text(sd.shields->descriptions[i].first)},
                          {u"Description", Text(sd.shields->descriptions[i].second)}}});
            }
            for (std::size_t i = 0; i < sd.nameSets.size(); ++i)
            {
                ClassRow n{{}, {{u"SourceID", s.id}, {u"SetIndex", static_cast<std::int32_t>(i)}}};
                for (int k = 0; k < 8; ++k)
                    n.values.push_back({kNameFields[k], Text(sd.nameSets[i].fields[k])});
                names.rows.push_back(n);
            }
            for (std::size_t i = 0; i < sd.attributeFields.size(); ++i)
                fields.rows.push_back({{},
                                       {{u"SourceID", s.id},
                                        {u"Sequence", static_cast<std::int32_t>(i)},
                                        {u"AttributeName", Text(sd.attributeFields[i].attribute)},
                                        {u"Field0", Text(sd.attributeFields[i].fields[0])},
                                        {u"Field1", Text(sd.attributeFields[i].fields[1])},
                                        {u"Field2", Text(sd.attributeFields[i].fields[2])}}});
            for (std::size_t i = 0; i < sd.landmarks.size(); ++i)
            {
                const LandmarkDescription& l = sd.landmarks[i];
                ClassRow r{{},
                           {{u"SourceID", s.id},
                            {u"Sequence", static_cast<std::int32_t>(i)},
                            {u"Kind", l.kind},
                            {u"Enabled", l.enabled ? 1 : 0},
                            {u"TableName", Text(l.table)},
                            {u"SecondText", Text(l.secondText)},
                            {u"ThirdText", Text(l.thirdText)},
                            {u"DistanceUnits", l.distanceUnits}}};
                if (l.distance)
                    r.values.push_back({u"Distance", *l.distance});
                landmarks.rows.push_back(r);
            }
        }
        sources.rows.push_back(row);
    }
    tables.push_back(sources);
    tables.push_back(names);
    tables.push_back(shields);
    tables.push_back(fields);
    tables.push_back(landmarks);

    ClassDescription attributes{u"network_attributes",
                                0,
                                {IntField(u"AttributeID"), TextField(u"Name"),
                                 IntField(u"UsageType"), IntField(u"DataType"), IntField(u"Units"),
                                 IntField(u"UseByDefault")},
                                {}};
    ClassDescription parameters{u"network_attribute_parameters",
                                0,
                                {IntField(u"AttributeID"), IntField(u"Sequence"),
                                 TextField(u"Name"), IntField(u"Usage"), DoubleField(u"Value")},
                                {}};
    ClassDescription evaluators{u"network_evaluators",
                                0,
                                {IntField(u"AttributeID"), IntField(u"SourceID"),
                                 IntField(u"Direction"), TextField(u"Kind"),
                                 TextField(u"Expression"), DoubleField(u"Number")},
                                {}};
    for (const AttributeDescription& a : d.attributes)
    {
        attributes.rows.push_back({{},
                                   {{u"AttributeID", a.id},
                                    {u"Name", Text(a.name)},
                                    {u"UsageType", a.usage},
                                    {u"DataType", a.dataType},
                                    {u"Units", a.units},
                                    {u"UseByDefault", std::int32_t{a.useByDefault ? 1 : 0}}}});
        for (std::size_t i = 0; i < a.parameters.size(); ++i)
        {
            ClassRow r{{},
                       {{u"AttributeID", a.id},
                        {u"Sequence", static_cast<std::int32_t>(i)},
                        {u"Name", Text(a.parameters[i].name)},
                        {u"Usage", a.parameters[i].usage}}};
            if (a.parameters[i].value)
                r.values.push_back({u"Value", *a.parameters[i].value});
            parameters.rows.push_back(r);
        }
        for (const EvaluatorDescription& e : a.evaluators)
            evaluators.rows.push_back({{},
                                       {{u"AttributeID", a.id},
                                        {u"SourceID", e.sourceId},
                                        {u"Direction", e.direction},
                                        {u"Kind", Text(e.kind)},
                                        {u"Expression", Text(e.expression)},
                                        {u"Number", e.number}}});
    }
    tables.push_back(attributes);
    tables.push_back(parameters);
    tables.push_back(evaluators);

    ClassDescription zones{
        u"network_time_zones", 0, {IntField(u"TimeZoneIndex"), TextField(u"TimeZoneID")}, {}};
    for (const auto& [index, id] : d.timeZones)
        zones.rows.push_back({{}, {{u"TimeZoneIndex", index}, {u"TimeZoneID", Text(id)}}});
    tables.push_back(zones);
    return tables;
}

// The units codes of docs/network-format.md, section 4 (0: unknown).
bool IsUnitsCode(std::int32_t units)
{
    return units == kUnitsUnknown || units == kUnitsInches ||
           (units >= kUnitsFeet && units <= kUnitsDecimeters) ||
           (units >= kUnitsSeconds && units <= kUnitsDays);
}

bool IsLengthUnits(std::int32_t units)
{
    return IsUnitsCode(units) && network::MetersPerUnit(units) > 0.0;
}

bool IsTimeUnits(std::int32_t units)
{
    return units >= kUnitsSeconds && units <= kUnitsDays;
}

void Validate(const NetworkDescription& d)
{
    // A units code the callers do not know converts their values by a factor of 1: metres would
    // be read as miles.
    if (d.directions && !IsLengthUnits(d.directions->defaultLengthUnits))
        Invalid("the default length units of the directions settings have the code " +
                std::to_string(d.directions->defaultLengthUnits) + ", which is no unit of length");
    std::map<std::int32_t, int> sourceIds;
    for (const SourceDescription& s : d.sources)
    {
        if (s.id <= 0)
            Invalid("source ids must be positive");
        if (++sourceIds[s.id] > 1)
            Invalid("two sources share the id " + std::to_string(s.id));
        if (s.elementType < kElementJunction || s.elementType > kElementTurn)
            Invalid("source " + Utf8(s.name) + " has an unknown element type");
        if (s.directions)
            for (const LandmarkDescription& l : s.directions->landmarks)
                if (l.distanceUnits != kUnitsUnknown && !IsLengthUnits(l.distanceUnits))
                    Invalid("source " + Utf8(s.name) + ": the landmark table " + Utf8(l.table) +
                            " has the distance units code " + std::to_string(l.distanceUnits) +
                            ", which is no unit of length");
    }
    std::map<std::int32_t, int> attributeIds;
    for (const AttributeDescription& a : d.attributes)
    {
        if (++attributeIds[a.id] > 1)
            Invalid("two attributes share the id " + std::to_string(a.id));
        if (a.dataType < kDataInteger || a.dataType > kDataBoolean || a.usage < kUsageCost ||
            a.usage > kUsageHierarchy)
            Invalid("attribute " + Utf8(a.name) + " has an unknown data type or usage");
        if (!IsUnitsCode(a.units))
            Invalid("attribute " + Utf8(a.name) + " has the unknown units code " +
                    std::to_string(a.units));
        for (const EvaluatorDescription& e : a.evaluators)
            if (e.kind != u"field" && e.kind != u"constant" && e.kind != u"length" &&
                e.kind != u"time" && e.kind != u"oneway")
                Invalid("attribute " + Utf8(a.name) + " has an evaluator of unknown kind \"" +
                        Utf8(e.kind) + "\"");
    }
}

// Every evaluator names a source the network has and, when it reads a field, a field its sources
// have; the directions' length and time attributes, and every cost attribute, have an evaluator
// for each edge source. Otherwise the network would open and give 0 for every edge. fields holds
// each source's folded field names.
void ValidateEvaluators(const NetworkDescription& d,
                        const std::map<std::int32_t, std::vector<std::u16string>>& fields)
{
    auto sourceName = [&](std::int32_t id)
    {
        for (const SourceDescription& s : d.sources)
            if (s.id == id)
                return Utf8(s.name);
        return std::string();
    };
    auto hasField = [&](std::int32_t sourceId, const std::u16string& field)
    {
        const auto it = fields.find(sourceId);
        return it != fields.end() &&
               std::find(it->second.begin(), it->second.end(), FoldName(field)) != it->second.end();
    };
    auto hasOwnEvaluator = [](const AttributeDescription& a, std::int32_t sourceId)
    {
        return std::any_of(a.evaluators.begin(), a.evaluators.end(),
                           [&](const EvaluatorDescription& e) { return e.sourceId == sourceId; });
    };
    for (const AttributeDescription& a : d.attributes)
        for (const EvaluatorDescription& e : a.evaluators)
        {
            if (e.sourceId != 0 && fields.count(e.sourceId) == 0)
                Invalid("attribute " + Utf8(a.name) + ": an evaluator names the source " +
                        std::to_string(e.sourceId) + ", which the network does not have");
            const bool readsField =
                e.kind == u"field" || e.kind == u"oneway" || (e.kind == u"time" && !e.expression.empty());
            if (!readsField)
                continue;
            if (e.expression.empty())
                Invalid("attribute " + Utf8(a.name) + ": an evaluator of kind \"" + Utf8(e.kind) +
                        "\" names no field");
            // A default evaluator reads the field of every edge source without one of its own.
            for (const SourceDescription& s : d.sources)
            {
                const bool applies = e.sourceId == s.id ||
                                     (e.sourceId == 0 && s.elementType == kElementEdge &&
                                      !hasOwnEvaluator(a, s.id));
                if (applies && !hasField(s.id, e.expression))
                    Invalid("attribute " + Utf8(a.name) + ": the field \"" + Utf8(e.expression) +
                            "\" is missing from the source " + Utf8(s.name));
            }
        }
    auto requireEdgeEvaluators = [&](const AttributeDescription& a, const std::string& what)
    {
        for (const SourceDescription& s : d.sources)
            if (s.elementType == kElementEdge && !hasOwnEvaluator(a, s.id) &&
                !hasOwnEvaluator(a, 0))
                Invalid(what + Utf8(a.name) + " has no evaluator for the source " +
                        sourceName(s.id));
    };
    for (const AttributeDescription& a : d.attributes)
        if (a.usage == kUsageCost)
            requireEdgeEvaluators(a, "the cost attribute ");
    if (d.directions)
    {
        const std::pair<const std::u16string*, const char*> named[] = {
            {&d.directions->lengthAttribute, "the length attribute "},
            {&d.directions->timeAttribute, "the time attribute "}};
        for (const auto& entry : named)
        {
            const std::u16string* const name = entry.first;
            const char* const what = entry.second;
            if (name->empty())
                continue;
            const auto a = std::find_if(d.attributes.begin(), d.attributes.end(),
                                        [&](const AttributeDescription& x)
                                        { return network::SameName(x.name, *name); });
            if (a == d.attributes.end())
                Invalid(std::string(what) + Utf8(*name) + " is not an attribute of the network");
            requireEdgeEvaluators(*a, what);
            const bool length = name == &d.directions->lengthAttribute;
            if (length ? !IsLengthUnits(a->units) : !IsTimeUnits(a->units))
                Invalid(std::string(what) + Utf8(*name) + " has the units code " +
                        std::to_string(a->units) + ", which is no unit of " +
                        (length ? "length" : "time"));
        }
    }
}

// ---- reading
// -------------------------------------------------------------------------------------

// "12.5", "1e+20": a stored number as the messages quote it.
std::string Quoted(double v)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, end);
}

// The first 40 bytes of a text for a message (a character cut there left out), "..." when more
// follow.
std::string Excerpt(const std::string& text)
{
    if (text.size() <= 40)
        return text;
    std::size_t end = 40;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

// A stored value the network cannot use: the open is refused, naming the table, the row (its
// object id) and the field.
[[noreturn]] void RefuseValue(std::u16string_view table,
                              std::int32_t oid,
                              std::u16string_view field,
                              const std::string& why)
{
    Invalid(Utf8(table) + " row " + std::to_string(oid) + ", field " + Utf8(field) + ": " + why);
}

struct StoredRow
{
    std::int32_t oid = -1;
    // Whether the row has a shape, and its parts (a point: one part of its vertex; none when
    // empty).
    bool hasShape = false;
    network::Parts parts;
    // The values read, one for each of the table's read fields (folded names, shared by the rows
    // of a table).
    std::shared_ptr<const std::vector<std::u16string>> names;
    std::vector<FieldValue> values;
    // The table the row was read from, for messages (a name that outlives the row: a literal or
    // a name of the description).
    std::u16string_view table;

    // The value of a field by folded name; of two fields of one name, the last.
    const FieldValue* Find(std::u16string_view folded) const
    {
        for (std::size_t i = values.size(); i-- > 0;)
            if ((*names)[i] == folded)
                return &values[i];
        return nullptr;
    }
};

// The numbers a table of a GeoPackage stores in a form its fields cannot answer faithfully (a
// text in a number field, a fraction or a number beyond 32 bits in a whole-number field) refuse
// the open: among the given fields, or all number fields when fields is null. note adds to the
// message of a field.
void CheckStoredNumbers(ITable* table,
                        std::u16string_view name,
                        const std::vector<std::string>* fields,
                        const std::function<std::string(const std::u16string&)>& note = {})
{
    auto* stored = dynamic_cast<gdb::StoredNumberCheck*>(table);
    if (stored == nullptr)
        return;
    std::optional<gdb::UnreadableNumber> found;
    Check(gdb::Guard(IidOf<ITable>(),
                     [&]
                     {
                         found = stored->FindUnreadableNumber(fields);
                         return S_OK;
                     }),
          "checking the values of " + Utf8(name));
    if (found)
    {
        const std::u16string field = Wide(found->field);
        RefuseValue(name, static_cast<std::int32_t>(found->oid), field,
                    found->why + (note ? note(field) : std::string()));
    }
}

// The parts of a shape (a point: one part of its vertex; none when empty).
network::Parts PartsOf(IGeometry* shape)
{
    network::Parts parts;
    if (shape == nullptr)
        return parts;
    std::int32_t type = 0;
    Check(shape->get_GeometryType(&type), "reading a shape");
    if (type == kGeometryPoint)
    {
        auto point = ComPtr<IGeometry>(shape).As<IPoint>();
        VARIANT_BOOL empty = VARIANT_TRUE;
        shape->get_IsEmpty(&empty);
        if (point && empty == VARIANT_FALSE)
        {
            XY p;
            Check(point->QueryCoords(&p.x, &p.y), "reading a point");
            parts.push_back({p});
        }
        return parts;
    }
    auto collection = ComPtr<IGeometry>(shape).As<IPartCollection>();
    if (!collection)
        return parts;
    std::int32_t count = 0;
    Check(collection->get_PartCount(&count), "reading a shape's parts");
    std::vector<WKSPoint> points;
    const auto read = [&](IVertexAccess* vertices)
    {
        std::int32_t n = 0;
        Check(vertices->get_PointCount(&n), "reading a part's points");
        points.resize(static_cast<std::size_t>(n));
        if (n > 0)
            Check(vertices->QueryWKSPoints(0, n, points.data()), "reading a part's points");
        std::vector<XY>& part = parts.emplace_back();
        part.reserve(points.size());
        for (const WKSPoint& p : points)
            part.push_back(XY{p.X, p.Y});
    };
    // A shape of one part (most are) is read from the shape itself, without a copy of its part.
    if (count == 1)
        if (auto vertices = ComPtr<IGeometry>(shape).As<IVertexAccess>())
        {
            read(vertices.Get());
            return parts;
        }
    for (std::int32_t k = 0; k < count; ++k)
    {
        ComPtr<IGeometry> part;
        Check(collection->get_Part(k, part.Put()), "reading a shape's part");
        if (auto vertices = part.As<IVertexAccess>())
            read(vertices.Get());
    }
    return parts;
}

// The same of a shape's coordinates.
network::Parts PartsOf(const detail::Shape& shape)
{
    network::Parts parts;
    if (shape.type == kGeometryPoint)
    {
        if (!shape.vertices.empty())
            parts.push_back({XY{shape.vertices[0].x, shape.vertices[0].y}});
        return parts;
    }
    if (!shape.HasParts())
        return parts; // a multipoint has no parts
    parts.resize(shape.PartCount());
    for (std::size_t k = 0; k < parts.size(); ++k)
    {
        const std::size_t end = shape.PartEnd(k);
        parts[k].reserve(end - shape.PartBegin(k));
        for (std::size_t i = shape.PartBegin(k); i < end; ++i)
            parts[k].push_back(XY{shape.vertices[i].x, shape.vertices[i].y});
    }
    return parts;
}

// A value as the network keeps it (a shape or a blob: nothing), made at the end of values.
void AppendValueOf(std::vector<FieldValue>& values, const VARIANT& v)
{
    switch (v.vt)
    {
    case VT_I2:
        values.emplace_back(std::in_place_type<std::int32_t>, v.iVal);
        return;
    case VT_I4:
        values.emplace_back(std::in_place_type<std::int32_t>, v.lVal);
        return;
    case VT_R4:
        values.emplace_back(std::in_place_type<double>, v.fltVal);
        return;
    case VT_R8:
        values.emplace_back(std::in_place_type<double>, v.dblVal);
        return;
    case VT_DATE:
        values.emplace_back(std::in_place_type<double>, v.date);
        return;
    case VT_BSTR:
        values.emplace_back(std::in_place_type<std::u16string>, v.bstrVal, SysStringLen(v.bstrVal));
        return;
    default:
        values.emplace_back();
    }
}

// The parts of the WKB of a two-dimensional line string or multi line string, each part little
// endian (what the import writes), read straight into points as PartsOf reads the shape
// ReadWkbShape makes of it (empty parts left out). False, with no parts, for any other WKB: the
// general reader reads it, or refuses it with its own message.
bool ReadLineParts(const std::uint8_t* data, std::size_t size, network::Parts& parts)
{
    static_assert(sizeof(XY) == 16 && std::is_trivially_copyable_v<XY>);
    if constexpr (std::endian::native != std::endian::little)
        return false;
    std::size_t at = 0;
    const auto number = [&](std::uint32_t& n)
    {
        if (size - at < 4)
            return false;
        std::memcpy(&n, data + at, 4);
        at += 4;
        return true;
    };
    const auto header = [&](std::uint32_t type)
    {
        std::uint32_t t = 0;
        if (size - at < 5 || data[at] != 1)
            return false;
        ++at;
        return number(t) && t == type;
    };
    const auto line = [&]
    {
        std::uint32_t n = 0;
        if (!header(2) || !number(n) || (size - at) / 16 < n)
            return false;
        if (n > 0)
        {
            std::vector<XY>& part = parts.emplace_back(n);
            std::memcpy(part.data(), data + at, std::size_t{n} * 16);
            at += std::size_t{n} * 16;
        }
        return true;
    };
    parts.clear();
    bool read = false;
    if (size >= 5 && data[0] == 1 && data[1] == 2 && data[2] == 0 && data[3] == 0 && data[4] == 0)
        read = line();
    else
    {
        std::uint32_t lines = 0;
        read = header(5) && number(lines) && (size - at) / 9 >= lines;
        for (std::uint32_t i = 0; read && i < lines; ++i)
            read = line();
    }
    if (read && at == size)
        return true;
    parts.clear();
    return false;
}

// The parts of a row of a memory table as PartsOf reads its shape; false, with no parts, when the
// row has none. shape is room for the vertices, reused from row to row.
bool StoredParts(gdb::MemoryTable& table,
                 std::u16string_view name,
                 const gdb::StoredRow& found,
                 detail::Shape& shape,
                 network::Parts& parts)
{
    if (!found.shape && !found.wkb.empty() &&
        ReadLineParts(found.wkb.data(), found.wkb.size(), parts))
        return true;
    bool readVertices = false;
    IGeometry* made = nullptr;
    const HRESULT hr = gdb::Guard(IidOf<IRow>(),
                                  [&]
                                  {
                                      readVertices = table.StoredVertices(found, shape);
                                      if (!readVertices)
                                          made = table.ShapeOf(found);
                                      return S_OK;
                                  });
    if (FAILED(hr))
        Check(hr, "reading " + Utf8(name));
    if (readVertices)
        parts = PartsOf(shape);
    else if (made != nullptr)
        parts = PartsOf(made);
    return readVertices || made != nullptr;
}

// Whether the rows of a memory table as read hold the positions: a position read later needs the
// whole rows.
bool ReadsAll(const gdb::MemoryTable& table, const std::vector<std::int32_t>& read)
{
    return std::all_of(read.begin(), read.end(), [&](std::int32_t i) { return table.ReadsAt(i); });
}

// The rows of a memory table (a GeoPackage read into memory, or a workspace made in memory), read
// where the table keeps them: the values of the read positions and the shape's coordinates,
// without a row object, a copy of each value or a shape object per row.
void ReadStoredRows(gdb::MemoryTable& table,
                    std::u16string_view name,
                    const std::vector<std::int32_t>& read,
                    const std::shared_ptr<const std::vector<std::u16string>>& readNames,
                    std::vector<StoredRow>* rows,
                    ComPtr<ISpatialReference>* reference)
{
    const std::int32_t shapeAt = table.ShapePosition();
    const std::int64_t slots = table.RowSlots();
    rows->reserve(rows->size() + static_cast<std::size_t>(table.StoredRowCount()));
    detail::Shape shape;
    const bool asRead = ReadsAll(table, read);
    for (std::int64_t oid = 1; oid <= slots; ++oid)
    {
        const gdb::StoredRow* found = asRead ? table.FindAsRead(oid) : table.Find(oid);
        if (found == nullptr)
            continue;
        StoredRow& stored = rows->emplace_back();
        stored.table = name;
        stored.names = readNames;
        stored.oid = static_cast<std::int32_t>(oid);
        stored.values.reserve(read.size());
        for (const std::int32_t i : read)
        {
            if (i == 0)
                stored.values.emplace_back(stored.oid);
            else if (i == shapeAt)
                stored.values.emplace_back();
            else
                AppendValueOf(stored.values, *found->values[static_cast<std::size_t>(i)]);
        }
        if (shapeAt < 0)
            continue;
        stored.hasShape = StoredParts(table, name, *found, shape, stored.parts);
        if (stored.hasShape && !*reference)
            table.get_SpatialReference(reference->Put());
    }
}

// A table or feature class opened for its rows (null when the workspace holds none of that
// name): its folded field names and the positions read (with keep, those of its fields and the
// shape). The tables of the network (not the source classes, whose fields are the owner's) have
// every number they store checked first (CheckStoredNumbers). textsFit: as
// MemoryTableSource::ReadTable takes it, for a table of a file read into memory.
struct OpenedRows
{
    ComPtr<ITable> table;
    std::vector<std::u16string> names;
    std::vector<std::int32_t> read;
};

OpenedRows OpenRows(IFeatureWorkspace* workspace,
                    std::u16string_view name,
                    const std::set<std::u16string>* keep,
                    bool textsFit = false)
{
    OpenedRows opened;
    ComPtr<ITable>& table = opened.table;
    auto* memoryWorkspace = dynamic_cast<gdb::MemoryWorkspace*>(workspace);
    if (memoryWorkspace != nullptr && keep != nullptr)
    {
        // A table of the workspace's file is read with the kept fields; its other values are
        // read for the rows asked for later.
        std::vector<std::string> fields;
        for (const std::u16string& k : *keep)
            fields.push_back(Utf8(k));
        const HRESULT hr =
            gdb::GuardCalls(IidOf<IFeatureWorkspace>(),
                            [&]
                            {
                                table = ComPtr<ITable>(static_cast<ITable*>(
                                    memoryWorkspace->OpenReading(Utf8(name), fields, textsFit)));
                                return S_OK;
                            });
        Check(hr, "opening " + Utf8(name));
    }
    else
    {
        Bstr n(name);
        const HRESULT hr = workspace->OpenTable(n, table.Put());
        Check(hr, "opening " + Utf8(name));
    }
    if (!table)
        return opened;
    if (name.starts_with(u"network_"))
        CheckStoredNumbers(table.Get(), name, nullptr);
    ComPtr<IFields> fields;
    Check(table->get_Fields(fields.Put()), "reading the fields of " + Utf8(name));
    std::int32_t count = 0;
    Check(fields->get_FieldCount(&count), "reading the fields of " + Utf8(name));
    std::vector<std::u16string>& names = opened.names;
    std::vector<std::int32_t>& read = opened.read; // the positions whose values are read
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IField> field;
        Check(fields->get_Field(i, field.Put()), "reading a field");
        BSTR fieldName = nullptr;
        Check(field->get_Name(&fieldName), "reading a field name");
        names.push_back(FoldName(std::u16string_view(fieldName, SysStringLen(fieldName))));
        SysFreeString(fieldName);
        std::int32_t type = 0;
        Check(field->get_Type(&type), "reading a field type");
        if (keep == nullptr || type == kFieldGeometry || keep->count(names.back()) != 0)
            read.push_back(i);
    }
    return opened;
}

// Every row of a table or feature class, and its folded field names when asked; false when the
// workspace holds none of that name. With keep, a row holds only the values of those fields
// (folded names) besides its shape. reference, when asked, is the spatial reference of the first
// shape that has one.
// The rows of a table OpenRows opened; reference as ReadRows gives it.
void ReadOpenedRows(const OpenedRows& open,
                    std::u16string_view name,
                    std::vector<StoredRow>* rows,
                    ComPtr<ISpatialReference>* reference)
{
    const ComPtr<ITable>& table = open.table;
    const std::vector<std::u16string>& names = open.names;
    const std::vector<std::int32_t>& read = open.read;
    auto readNames = std::make_shared<std::vector<std::u16string>>();
    for (const std::int32_t i : read)
        readNames->push_back(names[static_cast<std::size_t>(i)]);
    ComPtr<ISpatialReference> firstReference;
    if (auto* memory = dynamic_cast<gdb::MemoryTable*>(table.Get()))
    {
        ReadStoredRows(*memory, name, read, readNames, rows, &firstReference);
        if (reference != nullptr)
            *reference = firstReference;
        return;
    }
    ComPtr<ICursor> cursor;
    Check(table->Search(nullptr, VARIANT_FALSE, cursor.Put()), "reading " + Utf8(name));
    for (;;)
    {
        ComPtr<IRow> row;
        const HRESULT next = cursor->NextRow(row.Put());
        Check(next, "reading " + Utf8(name));
        if (next != S_OK || !row)
            break;
        StoredRow stored;
        stored.table = name;
        stored.names = readNames;
        stored.values.reserve(read.size());
        Check(row->get_OID(&stored.oid), "reading an object id");
        for (const std::int32_t i : read)
        {
            Variant v;
            if (const HRESULT got = row->get_Value(i, v.Put()); FAILED(got))
                Check(got, "reading a value of " + Utf8(name));
            ComPtr<IGeometry> shape;
            if (v->vt == VT_UNKNOWN && v->punkVal != nullptr &&
                SUCCEEDED(v->punkVal->QueryInterface(IidOf<IGeometry>(), shape.PutVoid())) && shape)
            {
                stored.hasShape = true;
                stored.parts = PartsOf(shape.Get());
                if (!firstReference)
                    shape->get_SpatialReference(firstReference.Put());
            }
            AppendValueOf(stored.values, *v);
        }
        rows->push_back(std::move(stored));
    }
    if (reference != nullptr)
        *reference = firstReference;
}

bool ReadRows(IFeatureWorkspace* workspace,
              std::u16string_view name,
              std::vector<StoredRow>* rows,
              std::vector<std::u16string>* fieldNames = nullptr,
              ComPtr<ITable>* opened = nullptr,
              const std::set<std::u16string>* keep = nullptr,
              ComPtr<ISpatialReference>* reference = nullptr)
{
    const OpenedRows open = OpenRows(workspace, name, keep);
    if (!open.table)
        return false;
    if (opened != nullptr)
        *opened = open.table;
    if (fieldNames != nullptr)
        *fieldNames = open.names;
    ReadOpenedRows(open, name, rows, reference);
    return true;
}

const FieldValue* Find(const StoredRow& row, const char16_t* name)
{
    // The names asked for are ASCII, whose folding lowers A to Z: compared with the row's folded
    // names as they stand, without a folded copy of each.
    const std::u16string_view n(name);
    if (std::any_of(n.begin(), n.end(), [](char16_t c) { return c >= 0x80; }))
        return row.Find(FoldName(n));
    for (std::size_t i = row.values.size(); i-- > 0;)
    {
        const std::u16string& folded = (*row.names)[i];
        if (folded.size() == n.size() &&
            std::equal(n.begin(), n.end(), folded.begin(),
                       [](char16_t a, char16_t b)
                       { return (a >= u'A' && a <= u'Z' ? a - u'A' + u'a' : a) == b; }))
            return &row.values[i];
    }
    return nullptr;
}

std::u16string TextOf(const StoredRow& row, const char16_t* name)
{
    const FieldValue* v = Find(row, name);
    if (v == nullptr)
        return {};
    if (const auto* t = std::get_if<std::u16string>(v))
        return *t;
    return {};
}

// A text that is wholly one number (blanks around it allowed).
std::optional<double> ReadNumber(std::u16string_view text)
{
    std::string s = Utf8(text);
    const std::size_t first = s.find_first_not_of(" \t");
    const std::size_t last = s.find_last_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    s = s.substr(first, last - first + 1);
    double x = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return x;
}

// Whether a stored value is one the network can use as a number: NULL (nothing stored), a
// finite number, or a text that is wholly a finite number. why says what is wrong otherwise.
bool UsableNumber(const FieldValue& v, std::string* why)
{
    if (const auto* d = std::get_if<double>(&v); d != nullptr && !std::isfinite(*d))
    {
        *why = Quoted(*d) + " is not a finite number";
        return false;
    }
    if (const auto* t = std::get_if<std::u16string>(&v); t != nullptr && !t->empty())
    {
        const std::optional<double> x = ReadNumber(*t);
        if (!x || !std::isfinite(*x))
        {
            *why = "\"" + Excerpt(Utf8(*t)) + "\" is not a finite number";
            return false;
        }
    }
    return true;
}

// UsableNumber of a value that is plainly a number (a whole number, a finite double: nearly every
// value a source row stores for an evaluator), worked out in place.
bool PlainlyUsable(const FieldValue& v)
{
    if (std::holds_alternative<std::int32_t>(v))
        return true;
    const auto* d = std::get_if<double>(&v);
    return d != nullptr && std::isfinite(*d);
}

// The number a row stores in a field: nullopt when the field is missing, NULL or an empty text;
// a value that is no finite number refuses the open.
std::optional<double> NumberOf(const StoredRow& row, const char16_t* name)
{
    const FieldValue* v = Find(row, name);
    if (v == nullptr)
        return std::nullopt;
    std::string why;
    if (!UsableNumber(*v, &why))
        RefuseValue(row.table, row.oid, name, why);
    if (const auto* i = std::get_if<std::int32_t>(v))
        return *i;
    if (const auto* d = std::get_if<double>(v))
        return *d;
    if (const auto* t = std::get_if<std::u16string>(v); t != nullptr && !t->empty())
        return ReadNumber(*t);
    return std::nullopt;
}

// The same for a whole number of 32 bits: a number outside that range refuses the open.
std::optional<std::int32_t> OptionalIntOf(const StoredRow& row, const char16_t* name)
{
    const std::optional<double> v = NumberOf(row, name);
    if (!v)
        return std::nullopt;
    if (!(*v >= -2147483648.0 && *v < 2147483648.0))
        RefuseValue(row.table, row.oid, name,
                    Quoted(*v) + " is out of range for a whole number (-2147483648 to "
                                 "2147483647)");
    return static_cast<std::int32_t>(*v);
}

std::int32_t IntOf(const StoredRow& row, const char16_t* name, std::int32_t fallback = 0)
{
    return OptionalIntOf(row, name).value_or(fallback);
}

// A field of a source that an evaluator reads (of kind field or time, for the source or for every
// source), with an attribute that reads it.
struct ReadField
{
    std::u16string name;
    const AttributeDescription* attribute = nullptr;
    // Read as a number: by an attribute that is no boolean (a boolean also takes the texts Y,
    // YES, T, TRUE and 1).
    bool number = false;
};

std::vector<ReadField> ReadFieldsOf(const NetworkDescription& d, const SourceDescription& s)
{
    std::vector<ReadField> fields;
    for (const AttributeDescription& a : d.attributes)
        for (const EvaluatorDescription& e : a.evaluators)
        {
            if ((e.kind != u"field" && e.kind != u"time") || e.expression.empty() ||
                (e.sourceId != s.id && e.sourceId != 0))
                continue;
            const bool number = a.dataType != kDataBoolean;
            const auto known = std::find_if(fields.begin(), fields.end(), [&](const ReadField& f)
                                            { return network::SameName(f.name, e.expression); });
            if (known == fields.end())
                fields.push_back({e.expression, &a, number});
            else if (number && !known->number)
                *known = {e.expression, &a, true};
        }
    return fields;
}

// The numbers of the read fields that the file stores in a form their fields cannot answer
// faithfully refuse the open (CheckStoredNumbers).
// What a message about a read field adds: the attribute that reads it.
std::string ReadBy(const ReadField& f)
{
    return " (the attribute " + Utf8(f.attribute->name) + " reads it)";
}

void CheckStoredReadFields(const std::vector<ReadField>& fields,
                           const SourceDescription& s,
                           ITable* table)
{
    std::vector<std::string> names;
    for (const ReadField& f : fields)
        names.push_back(Utf8(f.name));
    CheckStoredNumbers(table, s.name, &names,
                       [&](const std::u16string& name)
                       {
                           const auto field = std::find_if(
                               fields.begin(), fields.end(),
                               [&](const ReadField& f) { return network::SameName(f.name, name); });
                           return field != fields.end() ? ReadBy(*field) : std::string();
                       });
}

// Every value that an evaluator reads as a number is one: a text that is no number (which would
// count as 0, or as the default speed) or a number that is not finite refuses the open, naming
// the row and the field; so does a text that the file stores in a number field, which GDAL reads
// as 0. NULL is left to the evaluation (a cost without a number is an error of its edge).
void CheckReadFields(const NetworkDescription& d,
                     const SourceDescription& s,
                     const std::vector<StoredRow>& rows,
                     ITable* table)
{
    const std::vector<ReadField> fields = ReadFieldsOf(d, s);
    if (fields.empty())
        return;
    std::vector<std::pair<std::u16string, const ReadField*>> numbers; // by folded name
    for (const ReadField& f : fields)
        if (f.number)
            numbers.emplace_back(FoldName(f.name), &f);
    // The rows of a table share their names: the place of each field is found once for them.
    std::vector<std::pair<std::size_t, const ReadField*>> places;
    const std::vector<std::u16string>* placed = nullptr;
    for (const StoredRow& r : rows)
    {
        if (r.names.get() != placed)
        {
            placed = r.names.get();
            places.clear();
            for (const auto& [folded, field] : numbers)
                if (const FieldValue* v = r.Find(folded))
                    places.emplace_back(static_cast<std::size_t>(v - r.values.data()), field);
        }
        for (const auto& [at, field] : places)
        {
            if (PlainlyUsable(r.values[at]))
                continue;
            std::string why;
            if (!UsableNumber(r.values[at], &why))
                RefuseValue(s.name, r.oid, field->name, why + ReadBy(*field));
        }
    }
    CheckStoredReadFields(fields, s, table);
}

// The values of an edge source read straight into its kept values (ReadEdgeSource), checked as
// CheckReadFields checks its rows: rows in order, in each the fields in the order ReadFieldsOf
// gives them. oids are the rows' object ids. packed tells that the values are the packed row's
// (its doubles checked finite as they were unpacked): the file stores those fields' numbers as
// they were written with them (the packed row's triggers stand), so that the table's stored
// numbers are not looked at.
void CheckKeptReadFields(const NetworkDescription& d,
                         const SourceDescription& s,
                         const network::SourceValues& kept,
                         const std::vector<std::int32_t>& oids,
                         ITable* table,
                         bool packed = false)
{
    const std::vector<ReadField> fields = ReadFieldsOf(d, s);
    if (fields.empty())
        return;
    std::vector<std::pair<std::size_t, const ReadField*>> places;
    for (const ReadField& f : fields)
        if (f.number)
        {
            const std::u16string folded = FoldName(f.name);
            // Of two fields of one name, the last (as StoredRow::Find).
            for (std::size_t k = kept.fields.size(); k-- > 0;)
                if (kept.fields[k] == folded)
                {
                    places.emplace_back(k, &f);
                    break;
                }
        }
    // The refusal of the first row that holds one, of its places the first: as a check row by
    // row finds it. Whole numbers are numbers, and so are the packed row's doubles (checked finite
    // as they were unpacked).
    using Kind = network::KeptValues::Kind;
    std::size_t firstRow = oids.size();
    std::size_t firstPlace = 0;
    std::string firstWhy;
    for (std::size_t p = 0; p < places.size(); ++p)
    {
        const network::KeptValues::Column& column = kept.values.ColumnAt(places[p].first);
        if (column.kind == Kind::Whole || (column.kind == Kind::Double && packed))
            continue;
        for (std::size_t r = 0; r < firstRow; ++r)
        {
            std::string why;
            if (column.kind == Kind::Double
                    ? std::isfinite(column.doubles[r]) ||
                          UsableNumber(FieldValue(std::in_place_type<double>, column.doubles[r]),
                                       &why)
                : column.kind == Kind::Any
                    ? PlainlyUsable(column.any[r]) || UsableNumber(column.any[r], &why)
                    : UsableNumber(FieldValue(std::u16string(column.Text(r))), &why))
                continue;
            firstRow = r;
            firstPlace = p;
            firstWhy = std::move(why);
            break;
        }
    }
    if (firstRow < oids.size())
        RefuseValue(s.name, oids[firstRow], places[firstPlace].second->name,
                    firstWhy + ReadBy(*places[firstPlace].second));
    if (!packed)
        CheckStoredReadFields(fields, s, table);
}

// A coordinate of a row's shape that is not finite or lies beyond the limit refuses the open.
void CheckCoordinates(std::u16string_view table,
                      std::int32_t oid,
                      const network::Parts& parts)
{
    for (const std::vector<XY>& part : parts)
        for (const XY& p : part)
            for (const double v : {p.x, p.y})
                if (!(std::fabs(v) <= network::kCoordinateLimit))
                    RefuseValue(table, oid, u"Shape",
                                "the coordinate " + Quoted(v) +
                                    " is not a finite number of at most 1e+10 in magnitude");
}

// The parts of a row's shape, checked (CheckCoordinates).
network::Parts CheckedPartsOf(StoredRow& row)
{
    network::Parts parts = std::move(row.parts);
    CheckCoordinates(row.table, row.oid, parts);
    return parts;
}

// The rows of an edge source read from its memory table straight into the topology's input and
// the source's kept values (the read fields that evaluators read), without a row of values for
// each: the same features and values as ReadOpenedRows, CheckReadFields, CheckedPartsOf and Load
// make of its rows, with the same refusals in the same order. False, reading nothing, when the
// table is no memory table or its rows as read lack a position read. Without shapes, the features
// are read without their parts (the topology's edges have their points from elsewhere), and the
// reference is the table's when a row has a shape.
bool ReadEdgeSource(const OpenedRows& open,
                    const NetworkDescription& d,
                    const SourceDescription& s,
                    const std::set<std::u16string>& evaluated,
                    bool shapes,
                    network::TopologyInput& input,
                    network::SourceValues& kept,
                    ComPtr<ISpatialReference>* reference)
{
    auto* table = dynamic_cast<gdb::MemoryTable*>(open.table.Get());
    if (table == nullptr || !ReadsAll(*table, open.read))
        return false;
    const std::int32_t shapeAt = table->ShapePosition();
    std::vector<std::int32_t> keptAt;
    std::vector<std::u16string> fields;
    for (const std::int32_t i : open.read)
        if (evaluated.count(open.names[static_cast<std::size_t>(i)]) != 0)
        {
            keptAt.push_back(i);
            fields.push_back(open.names[static_cast<std::size_t>(i)]);
        }
    network::EdgeSourceInput& source = input.edgeSources.emplace_back(
        network::EdgeSourceInput{s.id, s.classId != 0 ? s.classId : s.id, {}});
    const auto count = static_cast<std::size_t>(table->StoredRowCount());
    source.features.reserve(count);
    std::vector<FieldValue> values; // row by row
    values.reserve(keptAt.size() * count);
    kept.rowOf.Reserve(count);
    std::vector<std::int32_t> oids;
    oids.reserve(count);
    detail::Shape shape;
    const std::int64_t slots = table->RowSlots();
    for (std::int64_t oid = 1; oid <= slots; ++oid)
    {
        const gdb::StoredRow* found = table->FindAsRead(oid);
        if (found == nullptr)
            continue;
        const auto id = static_cast<std::int32_t>(oid);
        kept.rowOf.Add(id, oids.size());
        oids.push_back(id);
        for (const std::int32_t i : keptAt)
        {
            if (i == 0)
                values.emplace_back(id);
            else if (i == shapeAt)
                values.emplace_back();
            else
            {
                // Most values are whole numbers and doubles: made here, the rest as
                // AppendValueOf makes them.
                const VARIANT& v = *found->values[static_cast<std::size_t>(i)];
                if (v.vt == VT_I4)
                    values.emplace_back(std::in_place_type<std::int32_t>, v.lVal);
                else if (v.vt == VT_R8)
                    values.emplace_back(std::in_place_type<double>, v.dblVal);
                else
                    AppendValueOf(values, v);
            }
        }
        network::EdgeFeature& feature = source.features.emplace_back();
        feature.oid = id;
        if (shapeAt < 0)
            continue;
        const bool hasShape = shapes ? StoredParts(*table, s.name, *found, shape, feature.parts)
                                     : found->shape || !found->wkb.empty() || found->byPoints;
        if (hasShape && !*reference)
            table->get_SpatialReference(reference->Put());
    }
    // The fields kept are those of the rows (none without rows).
    if (!oids.empty())
        kept.fields = std::move(fields);
    kept.values = network::KeptValues::FromRows(oids.size(), kept.fields.size(), std::move(values));
    CheckKeptReadFields(d, s, kept, oids, table);
    if (shapes)
        for (const network::EdgeFeature& feature : source.features)
            CheckCoordinates(s.name, feature.oid, feature.parts);
    return true;
}

// The features of an edge source and their kept values as the packed row holds them (packed: the
// row's values of the source; null when it holds none), into the topology's input and the
// source's kept values: what ReadEdgeSource gives without shapes, with the same refusals, read
// without a row of the source. False, taking nothing, when there are none or they are of other
// fields than the open keeps.
bool TakePackedValues(const OpenedRows& open,
                      const NetworkDescription& d,
                      const SourceDescription& s,
                      const std::set<std::u16string>& evaluated,
                      network::PackedSourceValues* packed,
                      network::TopologyInput& input,
                      network::SourceValues& kept,
                      ComPtr<ISpatialReference>* reference)
{
    auto* table = dynamic_cast<gdb::MemoryTable*>(open.table.Get());
    if (packed == nullptr || table == nullptr)
        return false;
    std::vector<std::u16string> fields;
    for (const std::int32_t i : open.read)
        if (evaluated.count(open.names[static_cast<std::size_t>(i)]) != 0)
            fields.push_back(open.names[static_cast<std::size_t>(i)]);
    if (fields != packed->fields)
        return false;
    network::EdgeSourceInput& source = input.edgeSources.emplace_back(
        network::EdgeSourceInput{s.id, s.classId != 0 ? s.classId : s.id, {}});
    source.features.resize(packed->oids.size());
    for (std::size_t r = 0; r < packed->oids.size(); ++r)
        source.features[r].oid = packed->oids[r];
    // The ids come ascending (UnpackValues checks it).
    kept.rowOf.Reserve(packed->oids.size());
    kept.rowOf.AddAscending(packed->oids);
    kept.values = std::move(packed->values);
    // The fields kept are those of the rows (none without rows).
    if (!packed->oids.empty())
        kept.fields = std::move(fields);
    CheckKeptReadFields(d, s, kept, packed->oids, table, true);
    if (packed->hasShapes && table->ShapePosition() >= 0 && !*reference)
        table->get_SpatialReference(reference->Put());
    return true;
}

// ---- the stored topology
// ------------------------------------------------------------------------------

// The version of the topology tables this host writes and reads (docs/network-format.md, 1.7).
constexpr const char16_t* kTopologyFormat = u"1";

std::u16string DigestText(const network::TopologyInput& input)
{
    char buffer[17];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, network::TopologyDigest(input), 16);
    return Wide(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

// The fields evaluators read (folded names): only these of a source's fields are kept in memory.
std::set<std::u16string> EvaluatedFields(const NetworkDescription& d)
{
    std::set<std::u16string> evaluated;
    for (const AttributeDescription& a : d.attributes)
        for (const EvaluatorDescription& e : a.evaluators)
            if (!e.expression.empty())
                evaluated.insert(FoldName(e.expression));
    return evaluated;
}

// The turn steps of a turn source's row (fields Edge1FCID, Edge1FID, Edge1Pos, ...,
// Edge1Direction).
network::TurnFeature TurnOfRow(const StoredRow& r)
{
    network::TurnFeature turn{r.oid, {}};
    for (int k = 1; k <= 20; ++k)
    {
        const std::u16string n = Wide("Edge" + std::to_string(k));
        const auto fcid = OptionalIntOf(r, (n + u"FCID").c_str());
        const auto fid = OptionalIntOf(r, (n + u"FID").c_str());
        if (!fcid || !fid)
            break;
        turn.steps.push_back({*fcid, *fid, NumberOf(r, (n + u"Pos").c_str()).value_or(0.5)});
    }
    if (const auto direction = OptionalIntOf(r, u"Edge1Direction"))
        turn.firstDirection = *direction;
    return turn;
}

// What the topology of a description is built from, as an open of the written network reads it
// (rows get object ids 1, 2, ... in order); empty when the description cannot tell (a source
// without its class, a class of another kind of shape, a value the open would refuse).
std::optional<network::TopologyInput> TopologyInputOf(const NetworkDescription& d,
                                                      bool geographic)
{
    std::vector<const SourceDescription*> sources;
    for (const SourceDescription& s : d.sources)
        sources.push_back(&s);
    std::stable_sort(sources.begin(), sources.end(),
                     [](const SourceDescription* a, const SourceDescription* b)
                     { return a->id < b->id; });
    network::TopologyInput input;
    input.geographic = geographic;
    auto partsOf = [](const ClassRow& row)
    {
        network::Parts parts;
        for (const auto& part : row.parts)
        {
            std::vector<XY>& points = parts.emplace_back();
            for (const auto& [x, y] : part)
                points.push_back(XY{x, y});
        }
        return parts;
    };
    for (const SourceDescription* s : sources)
    {
        const auto c = std::find_if(d.classes.begin(), d.classes.end(),
                                    [&](const ClassDescription& x)
                                    { return network::SameName(x.name, s->name); });
        if (c == d.classes.end())
            return std::nullopt;
        if (s->elementType == kElementEdge)
        {
            if (c->shapeType != kGeometryPolyline)
                return std::nullopt;
            input.edgeSources.push_back({s->id, s->classId != 0 ? s->classId : s->id, {}});
            for (std::size_t i = 0; i < c->rows.size(); ++i)
                input.edgeSources.back().features.push_back(
                    {static_cast<std::int32_t>(i + 1), partsOf(c->rows[i])});
        }
        else if (s->elementType == kElementJunction)
        {
            if (c->shapeType != kGeometryPoint)
                return std::nullopt;
            input.junctionSources.push_back({s->id, {}});
            for (std::size_t i = 0; i < c->rows.size(); ++i)
                if (!c->rows[i].parts.empty() && !c->rows[i].parts[0].empty())
                {
                    const auto& [x, y] = c->rows[i].parts[0][0];
                    input.junctionSources.back().features.push_back(
                        {static_cast<std::int32_t>(i + 1), XY{x, y}});
                }
        }
        else
        {
            input.turnSources.push_back({s->id, {}});
            for (std::size_t i = 0; i < c->rows.size(); ++i)
            {
                StoredRow row;
                row.oid = static_cast<std::int32_t>(i + 1);
                row.table = c->name;
                auto names = std::make_shared<std::vector<std::u16string>>();
                for (const auto& [field, value] : c->rows[i].values)
                {
                    names->push_back(FoldName(field));
                    row.values.push_back(value);
                }
                row.names = std::move(names);
                input.turnSources.back().features.push_back(TurnOfRow(row));
            }
        }
    }
    for (const auto& source : input.edgeSources)
        for (const auto& f : source.features)
            for (const auto& part : f.parts)
                for (const XY& p : part)
                    if (!(std::fabs(p.x) <= network::kCoordinateLimit && std::fabs(p.y) <= network::kCoordinateLimit))
                        return std::nullopt;
    return input;
}

// Whether a spatial reference is one of longitude and latitude.
bool IsGeographic(ISpatialReference* reference)
{
    return reference != nullptr &&
           ComPtr<ISpatialReference>(reference).As<IGeographicCoordinateSystem>();
}

// The topology tables of a description and the settings that name them; none when the topology
// cannot be worked out from the description alone (the open then builds it).
bool AddTopologyTables(const NetworkDescription& d,
                       ISpatialReference* reference,
                       std::vector<ClassDescription>* tables,
                       std::vector<std::pair<std::u16string, std::u16string>>* settings,
                       std::optional<network::StoredTopology>* kept)
{
    std::optional<network::TopologyInput> input;
    try
    {
        input = TopologyInputOf(d, IsGeographic(reference));
    }
    catch (const StoreError&)
    {
        // A value the open refuses: it says so when the network is opened.
        return false;
    }
    if (!input)
        return false;
    network::StoredTopology stored = network::StoreTopology(network::BuildTopology(*input));
    ClassDescription edges{u"network_edges",
                           0,
                           {IntField(u"EdgeID"), IntField(u"SourceID"), IntField(u"FeatureID"),
                            IntField(u"Part"), IntField(u"FromVertex"), IntField(u"ToVertex"),
                            DoubleField(u"FromPosition"), DoubleField(u"ToPosition"),
                            IntField(u"FromJunction"), IntField(u"ToJunction")},
                           {}};
    edges.rows.reserve(stored.edges.size());
    for (std::size_t i = 0; i < stored.edges.size(); ++i)
    {
        const network::StoredEdge& e = stored.edges[i];
        edges.rows.push_back({{},
                              {{u"EdgeID", static_cast<std::int32_t>(i + 1)},
                               {u"SourceID", e.sourceId},
                               {u"FeatureID", e.oid},
                               {u"Part", e.part},
                               {u"FromVertex", e.firstVertex},
                               {u"ToVertex", e.lastVertex},
                               {u"FromPosition", e.fromPosition},
                               {u"ToPosition", e.toPosition},
                               {u"FromJunction", e.fromJunction},
                               {u"ToJunction", e.toJunction}}});
    }
    ClassDescription turnEdges{u"network_turn_edges",
                               0,
                               {IntField(u"TurnID"), IntField(u"Sequence"), IntField(u"SourceID"),
                                IntField(u"FeatureID"), IntField(u"EdgeID"),
                                IntField(u"Direction")},
                               {}};
    std::int32_t sequence = 0;
    for (std::size_t i = 0; i < stored.turnEdges.size(); ++i)
    {
        const network::StoredTurnEdge& t = stored.turnEdges[i];
        sequence = i > 0 && stored.turnEdges[i - 1].turn == t.turn ? sequence + 1 : 0;
        turnEdges.rows.push_back({{},
                                  {{u"TurnID", t.turn},
                                   {u"Sequence", sequence},
                                   {u"SourceID", t.sourceId},
                                   {u"FeatureID", t.oid},
                                   {u"EdgeID", t.edge},
                                   {u"Direction", t.direction}}});
    }
    tables->push_back(std::move(edges));
    tables->push_back(std::move(turnEdges));
    settings->emplace_back(u"TopologyFormat", kTopologyFormat);
    settings->emplace_back(u"TopologyDigest", DigestText(*input));
    *kept = std::move(stored);
    return true;
}

// ---- the packed topology
// The rows of network_edges and network_turn_edges again, packed into the two blobs of the one row
// of network_topology_packed, so that an open reads them in one step instead of row by row
// (docs/network-format.md, 1.7). Triggers on the two tables delete that row on any change to them,
// by whatever program makes it; an open reads the row only while every trigger stands as written,
// and reads the tables' rows otherwise.

constexpr const char* kPackedTable = "network_topology_packed";
constexpr std::int32_t kPackedFormat = 1;
// The edges' points in the packed row (PointsFormat): each edge's points, edge after edge.
constexpr std::int32_t kPackedPointsFormat = 1;
// The edge sources' kept values in the packed row (ValuesFormat): PackValues's form.
constexpr std::int32_t kPackedValuesFormat = 1;
// A trigger of the packed row, its name and the statement that creates it: after the change to
// the table, it deletes the row.
std::pair<std::string, std::string> PackedTrigger(const std::string& table, const char* change)
{
    std::string name = std::string(kPackedTable) + "_" + table + "_" + change;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string sql = "CREATE TRIGGER " + gdb::QuotedName(name) + " AFTER " + change + " ON " +
                      gdb::QuotedName(table) + " BEGIN DELETE FROM " +
                      gdb::QuotedName(kPackedTable) + "; END";
    return {std::move(name), std::move(sql)};
}

// The triggers of the packed row: on any change to the two tables it repeats, and on an insert or
// update of a row of an edge or junction source class (so that, while the row stands, their texts
// are as the network was written: each fits its field).
std::vector<std::pair<std::string, std::string>> PackedTriggers(const NetworkDescription& d)
{
    std::vector<std::pair<std::string, std::string>> triggers;
    for (const char* table : {"network_edges", "network_turn_edges"})
        for (const char* change : {"INSERT", "UPDATE", "DELETE"})
            triggers.push_back(PackedTrigger(table, change));
    for (const SourceDescription& s : d.sources)
        if (s.elementType == kElementEdge || s.elementType == kElementJunction)
            for (const char* change : {"INSERT", "UPDATE"})
                triggers.push_back(PackedTrigger(Utf8(s.name), change));
    return triggers;
}

// The triggers the edges' points in the packed row stand on besides: on a deletion of a row of an
// edge or junction source class, and on any change to a turn source class or to network_sources.
// While all stand, the source features and their sources are those the row was written for
// (everything the topology digest covers but the spatial reference, which the row names), so
// that an open takes the edges' points from the row without reading the features' shapes.
std::vector<std::pair<std::string, std::string>> PointTriggers(const NetworkDescription& d)
{
    std::vector<std::pair<std::string, std::string>> triggers;
    for (const char* change : {"INSERT", "UPDATE", "DELETE"})
        triggers.push_back(PackedTrigger("network_sources", change));
    for (const SourceDescription& s : d.sources)
        if (s.elementType == kElementEdge || s.elementType == kElementJunction)
            triggers.push_back(PackedTrigger(Utf8(s.name), "DELETE"));
        else
            for (const char* change : {"INSERT", "UPDATE", "DELETE"})
                triggers.push_back(PackedTrigger(Utf8(s.name), change));
    return triggers;
}

// The values an open of the written network keeps of each edge source's features (the fields
// evaluators read, as ReadEdgeSource reads them from the file), for the packed row; none when the
// description cannot tell them for sure (a value not of its field's kind, an empty or unusual
// text, a field the class lists twice, features none of which has a shape): the open then reads
// the rows.
std::optional<std::vector<network::PackedSourceValues>> PackedValuesOf(const NetworkDescription& d)
{
    const std::set<std::u16string> evaluated = EvaluatedFields(d);
    std::vector<network::PackedSourceValues> sources;
    for (const SourceDescription& s : d.sources)
    {
        if (s.elementType != kElementEdge)
            continue;
        const auto c = std::find_if(d.classes.begin(), d.classes.end(),
                                    [&](const ClassDescription& x)
                                    { return network::SameName(x.name, s.name); });
        if (c == d.classes.end())
            return std::nullopt;
        network::PackedSourceValues& packed = sources.emplace_back();
        packed.sourceId = s.id;
        std::vector<const ClassField*> kept;
        std::set<std::u16string> seen;
        for (const ClassField& f : c->fields)
        {
            std::u16string folded = FoldName(f.name);
            if (!seen.insert(folded).second)
                return std::nullopt;
            if (evaluated.count(folded) != 0)
            {
                kept.push_back(&f);
                packed.fields.push_back(std::move(folded));
            }
        }
        packed.oids.reserve(c->rows.size());
        std::vector<FieldValue> values; // row by row
        values.reserve(c->rows.size() * kept.size());
        for (std::size_t i = 0; i < c->rows.size(); ++i)
        {
            const ClassRow& row = c->rows[i];
            packed.oids.push_back(static_cast<std::int32_t>(i + 1));
            packed.hasShapes = packed.hasShapes || std::any_of(row.parts.begin(), row.parts.end(),
                                                               [](const auto& part)
                                                               { return !part.empty(); });
            for (const ClassField* f : kept)
            {
                // Of a field named twice, the last value is written.
                const auto named = std::find_if(row.values.rbegin(), row.values.rend(),
                                                [&](const auto& v)
                                                { return network::SameName(v.first, f->name); });
                if (named == row.values.rend())
                {
                    values.emplace_back();
                    continue;
                }
                const FieldValue& v = named->second;
                if (std::holds_alternative<std::monostate>(v))
                    values.emplace_back();
                else if (const auto* n = std::get_if<std::int32_t>(&v);
                         n != nullptr && f->type == kFieldInteger)
                    values.emplace_back(*n);
                else if (const auto* x = std::get_if<double>(&v);
                         x != nullptr && f->type == kFieldDouble && std::isfinite(*x))
                    // A whole double is stored as an integer and read back as +0 for -0.
                    values.emplace_back(*x + 0.0);
                else if (const auto* t = std::get_if<std::u16string>(&v);
                         t != nullptr && f->type == kFieldString && !t->empty() &&
                         t->find(u'\0') == std::u16string::npos &&
                         (f->length <= 0 || t->size() <= static_cast<std::size_t>(f->length)) &&
                         Wide(Utf8(*t)) == *t)
                    values.emplace_back(*t);
                else
                    return std::nullopt;
            }
        }
        packed.values =
            network::KeptValues::FromRows(packed.oids.size(), kept.size(), std::move(values));
        if (!packed.oids.empty() && !packed.hasShapes)
            return std::nullopt;
    }
    return sources;
}

// Whether the packed row can be written into the workspace: a GeoPackage (which takes the
// triggers) on a little-endian machine.
bool TakesPackedTopology(IWorkspace* workspace)
{
    const detail::GdalPart* gdal = detail::GdalIfLoaded();
    return std::endian::native == std::endian::little && gdal != nullptr &&
           gdal->runStatements(workspace, {}) == S_OK;
}

// Creates network_topology_packed with its one row; the table stays in load-only mode while loads
// lives.
void CreatePackedTopology(IFeatureWorkspace* workspace,
                          const network::StoredTopology& stored,
                          const std::optional<std::vector<network::PackedSourceValues>>& values,
                          bool geographic,
                          std::vector<std::unique_ptr<LoadOnly>>& loads)
{
    const std::string what = std::string("creating ") + kPackedTable;
    ComPtr<IFieldsEdit> fields;
    Check(CreateFieldsObject(fields.Put()), "creating fields");
    Check(fields->AddField(MakeField(u"OBJECTID", kFieldObjectId).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"Format", kFieldInteger).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"Edges", kFieldBlob).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"TurnEdges", kFieldBlob).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"PointsFormat", kFieldInteger).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"Points", kFieldBlob).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"Geographic", kFieldInteger).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"ValuesFormat", kFieldInteger).Get()), "adding a field");
    Check(fields->AddField(MakeField(u"FeatureValues", kFieldBlob).Get()), "adding a field");
    Bstr name(Wide(kPackedTable));
    ComPtr<ITable> table;
    Check(workspace->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, table.Put()), what);
    loads.push_back(std::make_unique<LoadOnly>(table.As<IClassLoad>()));
    ComPtr<IFields> tableFields;
    Check(table->get_Fields(tableFields.Put()), what);
    FieldPositions positions(tableFields.Get());
    ComPtr<ICursor> cursor;
    Check(table->Insert(VARIANT_TRUE, cursor.Put()), what);
    ComPtr<IRowBuffer> buffer;
    Check(table->CreateRowBuffer(buffer.Put()), what);
    PutFieldValue(buffer.Get(), positions, 0, u"Format", kPackedFormat);
    PutFieldValue(buffer.Get(), positions, 1, u"PointsFormat", kPackedPointsFormat);
    PutFieldValue(buffer.Get(), positions, 2, u"Geographic", std::int32_t{geographic ? 1 : 0});
    const std::vector<std::uint8_t> edges = network::PackEdges(stored.edges);
    const std::vector<std::uint8_t> turnEdges = network::PackTurnEdges(stored.turnEdges);
    const std::vector<std::uint8_t> points = network::PackPoints(stored.points);
    // Without values the row says no format for them.
    const std::vector<std::uint8_t> packedValues =
        values ? network::PackValues(*values) : std::vector<std::uint8_t>();
    if (values)
        PutFieldValue(buffer.Get(), positions, 3, u"ValuesFormat", kPackedValuesFormat);
    for (const auto& [field, bytes] : {std::pair{std::u16string(u"Edges"), &edges},
                                       std::pair{std::u16string(u"TurnEdges"), &turnEdges},
                                       std::pair{std::u16string(u"Points"), &points},
                                       std::pair{std::u16string(u"FeatureValues"), &packedValues}})
    {
        if (bytes == &packedValues && !values)
            continue;
        Variant v;
        gdb::PutBlob(bytes->data(), bytes->size(), v.Get());
        Check(buffer->put_Value(positions(field), *v), what);
    }
    Variant oid;
    Check(cursor->InsertRow(buffer.Get(), oid.Get()), what);
    Check(cursor->Flush(), what);
}

// A stored whole number of 32 bits.
bool WholeNumber(double v, std::int32_t* out)
{
    if (!(v >= -2147483648.0 && v < 2147483648.0) || v != std::floor(v))
        return false;
    *out = static_cast<std::int32_t>(v);
    return true;
}

// A read-only connection to a GeoPackage file on disk or in GDAL's memory (read from a copy of
// its bytes; there is none while GDAL is not loaded), or the one of the source that read the file
// into memory, taken when first queried (SQLite is not loaded before).
class SqliteFile
{
  public:
    explicit SqliteFile(gdb::MemoryTableSource* source) noexcept : m_source(source) {}
    explicit SqliteFile(const std::string& path)
    {
        std::vector<unsigned char> bytes;
        const bool inMemory = path.starts_with("/vsimem/");
        if (inMemory)
        {
            const detail::GdalPart* gdal = detail::GdalIfLoaded();
            if (gdal == nullptr || !gdal->memoryFileBytes(path, bytes))
                return;
        }
        else
        {
            struct stat status;
            if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                return;
        }
        m_queries = detail::OpenSqliteQueries(path, inMemory, std::move(bytes));
    }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool IsOpen() const noexcept { return m_source != nullptr || m_queries != nullptr; }

    // A row of a query, its columns read by index as numbers.
    class Row
    {
      public:
        explicit Row(const std::vector<gdb::RecordValue>& values) noexcept : m_values(values) {}
        int Columns() const noexcept { return static_cast<int>(m_values.size()); }
        // A whole number of 32 bits, stored as an integer or a real; false for any other value.
        bool Whole(int column, std::int32_t* out) const
        {
            const gdb::RecordValue& v = m_values[static_cast<std::size_t>(column)];
            switch (v.type)
            {
            case SQLITE_INTEGER:
                if (v.integer < INT32_MIN || v.integer > INT32_MAX)
                    return false;
                *out = static_cast<std::int32_t>(v.integer);
                return true;
            case SQLITE_FLOAT:
                return WholeNumber(v.real, out);
            default:
                return false;
            }
        }
        // A number, stored as an integer or a real; false for any other value.
        bool Real(int column, double* out) const
        {
            const gdb::RecordValue& v = m_values[static_cast<std::size_t>(column)];
            switch (v.type)
            {
            case SQLITE_INTEGER:
                *out = static_cast<double>(v.integer);
                return true;
            case SQLITE_FLOAT:
                *out = v.real;
                return true;
            default:
                return false;
            }
        }

        // The bytes of a blob; false for any other value.
        bool Bytes(int column, const std::uint8_t** data, std::size_t* size) const
        {
            const gdb::RecordValue& v = m_values[static_cast<std::size_t>(column)];
            if (v.type != SQLITE_BLOB)
                return false;
            *size = v.size;
            *data = v.bytes;
            return *data != nullptr || *size == 0;
        }
        // A text (UTF-8, up to its first NUL); empty for any other value.
        std::string_view Text(int column) const
        {
            const gdb::RecordValue& v = m_values[static_cast<std::size_t>(column)];
            if (v.type != SQLITE_TEXT || v.bytes == nullptr)
                return {};
            const auto* text = reinterpret_cast<const char*>(v.bytes);
            const void* nul = std::memchr(text, 0, v.size);
            return std::string_view(text, nul != nullptr ? static_cast<const char*>(nul) - text
                                                         : static_cast<std::ptrdiff_t>(v.size));
        }

      private:
        const std::vector<gdb::RecordValue>& m_values;
    };

    // Runs the query and hands each row to read(row, index) in turn; false when the query fails
    // or read refuses a row (returns false). prepared, when asked, tells whether SQLite took the
    // query (a query of columns the table lacks it does not).
    template <class Read> bool Rows(const char* query, Read&& read, bool* prepared = nullptr) const
    {
        if (!m_queries && m_source != nullptr)
            m_queries = detail::BorrowSqliteQueries(m_source->Connection());
        if (!m_queries)
        {
            if (prepared != nullptr)
                *prepared = false;
            return false;
        }
        return m_queries->Rows(
            query,
            [&](const std::vector<gdb::RecordValue>& values, std::size_t i)
            { return read(Row(values), i); },
            prepared);
    }

  private:
    gdb::MemoryTableSource* m_source = nullptr;
    mutable std::unique_ptr<detail::SqliteQueries> m_queries;
};

// The packed row as read: its rows, and whether they hold the edges' points (read only while every
// trigger of PointTriggers stands too) and for which kind of spatial reference.
struct PackedRows
{
    network::StoredTopology rows;
    // With the points: the edges unpacked onto them, to be assembled (rows.edges is then empty
    // unless the assembly declines them).
    network::Topology edges;
    bool points = false;
    bool geographic = false;
    // The edge sources' kept values, read with the points where the row holds them.
    bool values = false;
    std::vector<network::PackedSourceValues> sourceValues;
};

// The source a workspace read into memory reads its file's tables from; null for another.
gdb::MemoryTableSource* MemorySource(IWorkspace* workspace)
{
    const auto* memory = dynamic_cast<const gdb::MemoryWorkspace*>(workspace);
    return memory != nullptr ? memory->Source() : nullptr;
}

// A row of a table the memory source read from the file's pages, read as SqliteFile::Row reads
// a statement's.
class StoredValuesRow
{
  public:
    explicit StoredValuesRow(const std::vector<gdb::RecordValue>& values) noexcept
        : m_values(values)
    {
    }
    int Columns() const noexcept { return static_cast<int>(m_values.size()); }
    bool Whole(int column, std::int32_t* out) const
    {
        const gdb::RecordValue& v = m_values[static_cast<std::size_t>(column)];
        if (v.type == SQLITE_INTEGER)
        {
            if (v.integer < INT32_MIN || v.integer > INT32_MAX)
                return false;
            *out = static_cast<std::int32_t>(v.integer);
            return true;
        }
        return v.type == SQLITE_FLOAT && WholeNumber(v.real, out);
    }
    bool Bytes(int column, const std::uint8_t** data, std::size_t* size) const
    {
        const gdb::RecordValue& v = m_values[static_cast<std::size_t>(column)];
        if (v.type != SQLITE_BLOB)
            return false;
        *data = v.bytes;
        *size = v.size;
        return true;
    }

  private:
    const std::vector<gdb::RecordValue>& m_values;
};

// The stored topology as the packed row holds it; empty when there is none, when a trigger that
// deletes it on a change to the tables it repeats is missing or not as written, or when its blobs
// are not of the packed format (the tables' rows are then read). The edges' points are read when
// the row holds them in their format and the triggers they need stand; with onPoints, the edges
// are then unpacked onto them as the topology's (PackedRows::edges, rows.edges left empty), and
// as rows otherwise. With source (MemorySource), the triggers and the row are read straight from
// the file's pages where the source reads them so, without a statement.
std::optional<PackedRows> ReadPackedTopology(const SqliteFile& sqlite,
                                             const NetworkDescription& d,
                                             gdb::MemoryTableSource* source = nullptr,
                                             bool onPoints = false)
{
    if constexpr (std::endian::native != std::endian::little)
        return std::nullopt;
    const auto triggers = PackedTriggers(d);
    const auto pointTriggers = PointTriggers(d);
    std::size_t standing = 0;
    std::size_t pointsStanding = 0;
    const std::string listed = "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND "
                               "name LIKE '" +
                               std::string(kPackedTable) + "\\_%' ESCAPE '\\'";
    auto stands = [](const auto& list, std::string_view name, std::string_view sql)
    {
        const auto named = std::find_if(list.begin(), list.end(),
                                        [&](const auto& t) { return t.first == name; });
        return named != list.end() && named->second == sql;
    };
    auto count = [&](std::string_view name, std::string_view sql)
    {
        if (stands(triggers, name, sql))
            ++standing;
        else if (stands(pointTriggers, name, sql))
            ++pointsStanding;
    };
    PackedRows packed;
    network::StoredTopology& stored = packed.rows;
    std::size_t found = 0;
    auto readRow = [&](const auto& row, std::size_t)
    {
        std::int32_t format = 0;
        const std::uint8_t* edges = nullptr;
        const std::uint8_t* turnEdges = nullptr;
        std::size_t edgeBytes = 0;
        std::size_t turnEdgeBytes = 0;
        if (++found > 1 || !row.Whole(0, &format) || format != kPackedFormat ||
            !row.Bytes(1, &edges, &edgeBytes) || !row.Bytes(2, &turnEdges, &turnEdgeBytes) ||
            !network::UnpackTurnEdges(turnEdges, turnEdgeBytes, &stored.turnEdges))
            return false;
        // The points, where the query asks for them and the row holds them as written: the edges
        // unpacked onto them, with no list of stored rows beside.
        std::int32_t pointsFormat = 0;
        std::int32_t geographic = 0;
        const std::uint8_t* points = nullptr;
        std::size_t pointBytes = 0;
        packed.points = row.Columns() >= 6 && row.Whole(3, &pointsFormat) &&
                        pointsFormat == kPackedPointsFormat && row.Bytes(4, &points, &pointBytes) &&
                        row.Whole(5, &geographic) && (geographic == 0 || geographic == 1) &&
                        network::UnpackPoints(points, pointBytes, &packed.edges.points) &&
                        (!onPoints || network::UnpackEdgesOnPoints(edges, edgeBytes, packed.edges));
        if (!packed.points || !onPoints)
        {
            packed.edges = network::Topology();
            if (!network::UnpackEdges(edges, edgeBytes, &stored.edges))
                return false;
        }
        packed.geographic = geographic == 1;
        // The values, with the points alone: without them the rows are read anyway.
        std::int32_t valuesFormat = 0;
        const std::uint8_t* values = nullptr;
        std::size_t valueBytes = 0;
        packed.values = packed.points && row.Columns() == 8 && row.Whole(6, &valuesFormat) &&
                        valuesFormat == kPackedValuesFormat &&
                        row.Bytes(7, &values, &valueBytes) &&
                        network::UnpackValues(values, valueBytes, &packed.sourceValues);
        if (!packed.values)
            packed.sourceValues.clear();
        return true;
    };
    std::vector<std::pair<std::string, std::string>> entries;
    if (source != nullptr && source->SchemaEntries("trigger", entries))
    {
        for (const auto& [name, sql] : entries)
            count(name, sql);
        auto readValues = [&](const std::vector<gdb::RecordValue>& values)
        { return readRow(StoredValuesRow(values), 0); };
        // A row written before the values has no columns for them, one written before the
        // points none for either.
        int read = -1;
        if (pointsStanding == pointTriggers.size())
        {
            read = source->ReadStoredRows(kPackedTable,
                                          {"Format", "Edges", "TurnEdges", "PointsFormat",
                                           "Points", "Geographic", "ValuesFormat", "FeatureValues"},
                                          readValues);
            if (read < 0)
            {
                packed = PackedRows();
                found = 0;
                read = source->ReadStoredRows(
                    kPackedTable,
                    {"Format", "Edges", "TurnEdges", "PointsFormat", "Points", "Geographic"},
                    readValues);
            }
        }
        if (read < 0)
        {
            packed = PackedRows();
            found = 0;
            read = source->ReadStoredRows(kPackedTable, {"Format", "Edges", "TurnEdges"},
                                          readValues);
        }
        // The entries are of the schema the row was read with.
        if (read >= 0)
        {
            if (read == 0 || found != 1 || standing != triggers.size())
                return std::nullopt;
            return packed;
        }
        packed = PackedRows();
        found = 0;
        standing = 0;
        pointsStanding = 0;
    }
    if (!sqlite.Rows(listed.c_str(),
                     [&](const SqliteFile::Row& row, std::size_t)
                     {
                         count(row.Text(0), row.Text(1));
                         return true;
                     }) ||
        standing != triggers.size())
        return std::nullopt;
    const std::string from = " FROM \"" + std::string(kPackedTable) + "\"";
    const std::string pointsQuery = "SELECT Format, Edges, TurnEdges, PointsFormat, Points, "
                                    "Geographic" + from;
    const std::string valuesQuery = "SELECT Format, Edges, TurnEdges, PointsFormat, Points, "
                                    "Geographic, ValuesFormat, FeatureValues" + from;
    const std::string rowsOnly = "SELECT Format, Edges, TurnEdges" + from;
    // A row written before the values has no columns for them, one written before the points
    // none for either.
    bool prepared = false;
    bool read = pointsStanding == pointTriggers.size() &&
                sqlite.Rows(valuesQuery.c_str(), readRow, &prepared);
    if (!read && !prepared && pointsStanding == pointTriggers.size())
        read = sqlite.Rows(pointsQuery.c_str(), readRow, &prepared);
    if (!read && (prepared || !sqlite.Rows(rowsOnly.c_str(), readRow)))
        return std::nullopt;
    if (found != 1)
        return std::nullopt;
    return packed;
}

// The topology the network stores, for the input it was written from; empty when the tables are
// missing or do not fit (the topology is then built anew). The tables are read straight from the
// GeoPackage's file, each by one statement, through the connection of the workspace that read the
// file into memory, or else one of their own: read through the workspace's cursors they would
// cost more than building the topology, so a workspace of another kind builds it.
// The edges take the points of the parts they cover whole from input, which is given back as it
// was when the stored rows do not fit it.
// The packed row serves first (packed tells whether it did); when it is missing or does not fit,
// the tables' rows are read. A workspace read into memory has had its packed row read before its
// sources (ReadPackedTopology through its source): early is that row.
std::optional<network::Topology>
ReadStoredTopology(IWorkspace* workspace,
                   const std::u16string& path,
                   const NetworkDescription& d,
                   const std::optional<PackedRows>& early,
                   network::TopologyInput& input,
                   bool* packed)
{
    *packed = false;
    gdb::MemoryTableSource* shared = MemorySource(workspace);
    const SqliteFile sqlite = shared != nullptr ? SqliteFile(shared) : SqliteFile(Utf8(path));
    if (!sqlite.IsOpen())
        return std::nullopt;
    const std::optional<PackedRows> rows =
        shared != nullptr ? early : ReadPackedTopology(sqlite, d);
    if (rows)
        if (std::optional<network::Topology> assembled =
                network::AssembleTopologyTaking(input, rows->rows))
        {
            *packed = true;
            return assembled;
        }
    network::StoredTopology stored;
    auto readEdge = [&stored](const SqliteFile::Row& row, std::size_t i)
    {
        network::StoredEdge& e = stored.edges.emplace_back();
        std::int32_t id = 0;
        return row.Whole(0, &id) && id == static_cast<std::int32_t>(i + 1) &&
               row.Whole(1, &e.sourceId) && row.Whole(2, &e.oid) && row.Whole(3, &e.part) &&
               row.Whole(4, &e.firstVertex) && row.Whole(5, &e.lastVertex) &&
               row.Real(6, &e.fromPosition) && row.Real(7, &e.toPosition) &&
               row.Whole(8, &e.fromJunction) && row.Whole(9, &e.toJunction);
    };
    std::int32_t previousSequence = -1;
    auto readTurnEdge = [&stored, &previousSequence](const SqliteFile::Row& row, std::size_t i)
    {
        network::StoredTurnEdge& t = stored.turnEdges.emplace_back();
        std::int32_t sequence = 0;
        if (!row.Whole(0, &t.turn) || !row.Whole(1, &sequence) || !row.Whole(2, &t.sourceId) ||
            !row.Whole(3, &t.oid) || !row.Whole(4, &t.edge) || !row.Whole(5, &t.direction))
            return false;
        // The steps of a turn follow each other in travel order.
        const bool continues = i > 0 && stored.turnEdges[i - 1].turn == t.turn;
        if (sequence != (continues ? previousSequence + 1 : 0))
            return false;
        previousSequence = sequence;
        return true;
    };
    // Room for the rows the network holds, as its source features' parts bound them.
    std::size_t parts = 0;
    for (const network::EdgeSourceInput& source : input.edgeSources)
        for (const network::EdgeFeature& f : source.features)
            parts += f.parts.size();
    stored.edges.reserve(parts);
    if (!sqlite.Rows("SELECT EdgeID, SourceID, FeatureID, Part, FromVertex, ToVertex, "
                     "FromPosition, ToPosition, FromJunction, ToJunction FROM network_edges",
                     readEdge) ||
        !sqlite.Rows("SELECT TurnID, Sequence, SourceID, FeatureID, EdgeID, Direction "
                     "FROM network_turn_edges",
                     readTurnEdge))
        return std::nullopt;
    return network::AssembleTopologyTaking(input, stored);
}

std::shared_ptr<NetworkData> Load(IWorkspace* workspace)
{
    auto features = ComPtr<IWorkspace>(workspace).As<IFeatureWorkspace>();
    if (!features)
        throw StoreError(E_NOINTERFACE, "the workspace cannot open tables");
    auto data = std::make_shared<NetworkData>();
    data->workspace = workspace;
    BSTR path = nullptr;
    if (SUCCEEDED(workspace->get_PathName(&path)) && path != nullptr)
        data->workspacePath.assign(path, SysStringLen(path));
    SysFreeString(path);
    NetworkDescription& d = data->description;

    std::vector<StoredRow> rows;
    if (!ReadRows(features.Get(), u"network_settings", &rows))
        throw StoreError(GDB_E_NOT_FOUND, "the workspace holds no network dataset");
    // The row of each key (of a key stored twice, the last).
    std::map<std::u16string, const StoredRow*> settings;
    for (const StoredRow& r : rows)
        settings[FoldName(TextOf(r, u"Key"))] = &r;
    auto setting = [&](const char16_t* key)
    {
        const auto it = settings.find(FoldName(key));
        return it == settings.end() ? std::u16string() : TextOf(*it->second, u"Value");
    };
    auto intSetting = [&](const char16_t* key, std::int32_t fallback)
    {
        const auto it = settings.find(FoldName(key));
        if (it == settings.end())
            return fallback;
        // The value is a text: a whole number of 32 bits must be the whole of it.
        const StoredRow& r = *it->second;
        const std::u16string text = TextOf(r, u"Value");
        if (text.empty())
            return fallback;
        const std::optional<double> v = ReadNumber(text);
        if (!v || !(*v >= -2147483648.0 && *v < 2147483648.0))
            RefuseValue(r.table, r.oid, u"Value",
                        "the setting " + Utf8(key) + " is \"" + Excerpt(Utf8(text)) +
                            "\", not a whole number from -2147483648 to 2147483647");
        return static_cast<std::int32_t>(*v);
    };
    d.name = setting(u"Name");
    d.spatialReference = Utf8(setting(u"SpatialReference"));
    const std::u16string topologyFormat = setting(u"TopologyFormat");
    const std::u16string topologyDigest = setting(u"TopologyDigest");
    d.mode = intSetting(u"Mode", kNetworkModeGrouped);
    data->stamp = intSetting(u"Stamp", 0);
    d.elementGeometry = intSetting(u"ElementGeometry", 0) != 0;
    d.timeZoneAttribute = setting(u"TimeZoneAttribute");
    if (intSetting(u"HasDirections", 0) != 0)
    {
        DirectionsDescription dir;
        dir.lengthAttribute = setting(u"LengthAttribute");
        dir.timeAttribute = setting(u"TimeAttribute");
        dir.roadClassAttribute = setting(u"RoadClassAttribute");
        dir.defaultLengthUnits = intSetting(u"DefaultLengthUnits", kUnitsMiles);
        dir.signpostFeatureClass = setting(u"SignpostFeatureClass");
        dir.signpostStreetsTable = setting(u"SignpostStreetsTable");
        dir.roadSplitsTable = setting(u"RoadSplitsTable");
        rows.clear();
        ReadRows(features.Get(), u"network_attribute_mappings", &rows);
        std::stable_sort(rows.begin(), rows.end(),
                         [](const StoredRow& a, const StoredRow& b)
                         { return IntOf(a, u"Sequence") < IntOf(b, u"Sequence"); });
        for (const StoredRow& r : rows)
            dir.attributeMappings.emplace_back(TextOf(r, u"ConfigurationName"),
                                               TextOf(r, u"AttributeName"));
        d.directions = dir;
    }

    // Sources and their directions settings.
    auto bySequence = [](const char16_t* key)
    {
        return [key](const StoredRow& a, const StoredRow& b)
        { return IntOf(a, key) < IntOf(b, key); };
    };
    std::vector<StoredRow> names, shieldRows, fieldRows, landmarkRows;
    ReadRows(features.Get(), u"network_street_names", &names);
    ReadRows(features.Get(), u"network_shield_descriptions", &shieldRows);
    ReadRows(features.Get(), u"network_attribute_fields", &fieldRows);
    ReadRows(features.Get(), u"network_landmarks", &landmarkRows);
    std::stable_sort(names.begin(), names.end(), bySequence(u"SetIndex"));
    std::stable_sort(shieldRows.begin(), shieldRows.end(), bySequence(u"Sequence"));
    std::stable_sort(fieldRows.begin(), fieldRows.end(), bySequence(u"Sequence"));
    std::stable_sort(landmarkRows.begin(), landmarkRows.end(), bySequence(u"Sequence"));
    static const char16_t* const kNameFields[] = {
        u"PrefixDirection", u"PrefixType", u"StreetName",       u"SuffixType",
        u"SuffixDirection", u"FullName",   u"HighwayDirection", u"Language"};
    rows.clear();
    if (!ReadRows(features.Get(), u"network_sources", &rows))
        Invalid("the network has no table network_sources");
    for (const StoredRow& r : rows)
    {
        SourceDescription s;
        s.id = IntOf(r, u"SourceID");
        s.classId = IntOf(r, u"ClassID", s.id);
        s.name = TextOf(r, u"Name");
        s.elementType = IntOf(r, u"ElementType");
        if (IntOf(r, u"HasDirections") != 0)
        {
            SourceDirectionsDescription sd;
            sd.adminAreaField = TextOf(r, u"AdminAreaField");
            const std::int32_t shieldKind = IntOf(r, u"ShieldKind");
            if (shieldKind != 0)
            {
                ShieldsDescription sh;
                sh.combined = shieldKind == 1;
                sh.combinedField = TextOf(r, u"ShieldCombinedField");
                sh.typeField = TextOf(r, u"ShieldTypeField");
                sh.numberField = TextOf(r, u"ShieldNumberField");
                for (const StoredRow& x : shieldRows)
                    if (IntOf(x, u"SourceID") == s.id)
                        sh.descriptions.emplace_back(TextOf(x, u"ShieldType"),
                                                     TextOf(x, u"Description"));
                sd.shields = sh;
            }
            for (const StoredRow& x : names)
                if (IntOf(x, u"SourceID") == s.id)
                {
                    NameFieldSet set;
                    for (int k = 0; k < 8; ++k)
                        set.fields[k] = TextOf(x, kNameFields[k]);
                    sd.nameSets.push_back(set);
                }
            for (const StoredRow& x : fieldRows)
                if (IntOf(x, u"SourceID") == s.id)
                    sd.attributeFields.push_back(
                        {TextOf(x, u"AttributeName"),
                         {TextOf(x, u"Field0"), TextOf(x, u"Field1"),
                          TextOf(x, u"Field2")}});
            for (const StoredRow& x : landmarkRows)
                if (IntOf(x, u"SourceID") == s.id)
                {
                    LandmarkDescription l;
                    l.kind = IntOf(x, u"Kind");
                    l.enabled = IntOf(x, u"Enabled", 1) != 0;
                    l.table = TextOf(x, u"TableName");
                    l.secondText = TextOf(x, u"SecondText");
                    l.thirdText = TextOf(x, u"ThirdText");
                    l.distance = NumberOf(x, u"Distance");
                    l.distanceUnits = IntOf(x, u"DistanceUnits", kUnitsUnknown);
                    sd.landmarks.push_back(l);
                }
            s.directions = sd;
        }
        d.sources.push_back(s);
    }
    std::stable_sort(d.sources.begin(), d.sources.end(),
                     [](const SourceDescription& a, const SourceDescription& b)
                     { return a.id < b.id; });

    // Attributes.
    std::vector<StoredRow> parameterRows, evaluatorRows;
    ReadRows(features.Get(), u"network_attribute_parameters", &parameterRows);
    ReadRows(features.Get(), u"network_evaluators", &evaluatorRows);
    std::stable_sort(parameterRows.begin(), parameterRows.end(), bySequence(u"Sequence"));
    rows.clear();
    ReadRows(features.Get(), u"network_attributes", &rows);
    for (const StoredRow& r : rows)
    {
        AttributeDescription a;
        a.id = IntOf(r, u"AttributeID");
        a.name = TextOf(r, u"Name");
        a.usage = IntOf(r, u"UsageType", kUsageDescriptor);
        a.dataType = IntOf(r, u"DataType", kDataDouble);
        a.units = IntOf(r, u"Units", kUnitsUnknown);
        a.useByDefault = IntOf(r, u"UseByDefault", 1) != 0;
        for (const StoredRow& x : parameterRows)
            if (IntOf(x, u"AttributeID") == a.id)
                a.parameters.push_back({TextOf(x, u"Name"), IntOf(x, u"Usage"),
                                        NumberOf(x, u"Value")});
        for (const StoredRow& x : evaluatorRows)
            if (IntOf(x, u"AttributeID") == a.id)
                a.evaluators.push_back({IntOf(x, u"SourceID"), IntOf(x, u"Direction"),
                                        TextOf(x, u"Kind"), TextOf(x, u"Expression"),
                                        NumberOf(x, u"Number").value_or(0.0)});
        d.attributes.push_back(a);
    }
    std::stable_sort(d.attributes.begin(), d.attributes.end(),
                     [](const AttributeDescription& a, const AttributeDescription& b)
                     { return a.id < b.id; });

    rows.clear();
    ReadRows(features.Get(), u"network_time_zones", &rows);
    for (const StoredRow& r : rows)
        d.timeZones.emplace_back(IntOf(r, u"TimeZoneIndex", -1),
                                 TextOf(r, u"TimeZoneID"));
    Validate(d);
    const std::set<std::u16string> evaluated = EvaluatedFields(d);

    // The packed topology of a file read into memory, read before its sources: while it stands,
    // their texts are as the network was written (each fits its field), and the texts they leave
    // for later need not be looked at now.
    std::optional<PackedRows> packedRows;
    if (gdb::MemoryTableSource* shared = MemorySource(workspace);
        shared != nullptr && topologyFormat == kTopologyFormat)
        packedRows = ReadPackedTopology(SqliteFile(shared), d, shared, true);
    const bool textsFit = packedRows.has_value();
    // When it holds the edges' points as well, the edge features' shapes are not read now: the
    // edges take their points from it (the shapes are read again should the points not fit).
    // With their kept values too, the edge features' rows are not read at all.
    const bool withPoints = packedRows && packedRows->points;
    auto packedValuesOf = [&](std::int32_t sourceId) -> network::PackedSourceValues*
    {
        if (!withPoints || !packedRows->values)
            return nullptr;
        for (network::PackedSourceValues& v : packedRows->sourceValues)
            if (v.sourceId == sourceId)
                return &v;
        return nullptr;
    };
    struct Shapeless
    {
        const SourceDescription* source;
        OpenedRows open;
        std::size_t at; // in input.edgeSources
    };
    std::vector<Shapeless> shapeless;
    data->valuesPacked = withPoints;

    // Source features and the topology.
    network::TopologyInput input;
    std::map<std::int32_t, std::vector<std::u16string>> sourceFields;
    for (const SourceDescription& s : d.sources)
    {
        // Edges and junctions keep the fields evaluators read; a turn's edges are read from
        // fields of their own.
        const OpenedRows open = OpenRows(
            features.Get(), s.name, s.elementType == kElementTurn ? nullptr : &evaluated, textsFit);
        if (!open.table)
            Invalid("the network's source class \"" + Utf8(s.name) + "\" is missing");
        sourceFields[s.id] = open.names;
        auto& byOid = data->rows[s.id];
        ComPtr<ISpatialReference> reference;
        const std::size_t edgeSourceAt = input.edgeSources.size();
        const bool valuesTaken =
            s.elementType == kElementEdge && TakePackedValues(open, d, s, evaluated,
                                                              packedValuesOf(s.id), input, byOid,
                                                              &reference);
        if (s.elementType == kElementEdge)
            data->valuesPacked = data->valuesPacked && valuesTaken;
        if (s.elementType == kElementEdge &&
            (valuesTaken ||
             ReadEdgeSource(open, d, s, evaluated, !withPoints, input, byOid, &reference)))
        {
            if (withPoints)
                shapeless.push_back({&s, open, edgeSourceAt});
            if (!data->reference)
                data->reference = reference;
            continue;
        }
        std::vector<StoredRow> sourceRows;
        ReadOpenedRows(open, s.name, &sourceRows, &reference);
        CheckReadFields(d, s, sourceRows, open.table.Get());
        if (!data->reference && s.elementType != kElementTurn)
            data->reference = reference;
        if (s.elementType == kElementEdge)
        {
            input.edgeSources.push_back({s.id, s.classId != 0 ? s.classId : s.id, {}});
            for (StoredRow& r : sourceRows)
                input.edgeSources.back().features.push_back({r.oid, CheckedPartsOf(r)});
        }
        else if (s.elementType == kElementJunction)
        {
            input.junctionSources.push_back({s.id, {}});
            for (StoredRow& r : sourceRows)
            {
                const auto parts = CheckedPartsOf(r);
                if (!parts.empty() && !parts[0].empty())
                    input.junctionSources.back().features.push_back({r.oid, parts[0][0]});
            }
        }
        else
        {
            input.turnSources.push_back({s.id, {}});
            for (const StoredRow& r : sourceRows)
                input.turnSources.back().features.push_back(TurnOfRow(r));
        }
        // The fields kept are those of the first row (every row of a table reads the same).
        if (!sourceRows.empty())
        {
            std::vector<std::size_t> keptAt;
            for (std::size_t i = 0; i < sourceRows.front().names->size(); ++i)
                if (evaluated.count((*sourceRows.front().names)[i]) != 0)
                {
                    keptAt.push_back(i);
                    byOid.fields.push_back((*sourceRows.front().names)[i]);
                }
            std::vector<FieldValue> values; // row by row
            values.reserve(keptAt.size() * sourceRows.size());
            byOid.rowOf.Reserve(sourceRows.size());
            for (StoredRow& r : sourceRows)
            {
                // Of two rows of one object id, the last is kept.
                const auto [at, added] = byOid.rowOf.Add(r.oid, byOid.rowOf.Size());
                if (!added)
                {
                    for (std::size_t k = 0; k < keptAt.size(); ++k)
                        values[at * keptAt.size() + k] = std::move(r.values[keptAt[k]]);
                    continue;
                }
                for (const std::size_t i : keptAt)
                    values.push_back(std::move(r.values[i]));
            }
            byOid.values =
                network::KeptValues::FromRows(byOid.rowOf.Size(), keptAt.size(), std::move(values));
        }
    }
    ValidateEvaluators(d, sourceFields);
    // Evaluator field names are folded once, here.
    for (AttributeDescription& a : d.attributes)
        for (EvaluatorDescription& e : a.evaluators)
            e.expression = FoldName(e.expression);
    if (!d.spatialReference.empty())
        Check(CreateSpatialReferenceFromText(d.spatialReference, data->reference.Put()),
              "reading the network's spatial reference");
    if (data->reference)
    {
        if (auto projected = data->reference.As<IProjectedCoordinateSystem>())
        {
            ComPtr<ILinearUnit> unit;
            if (SUCCEEDED(projected->get_CoordinateUnit(unit.Put())) && unit)
                unit->get_MetersPerUnit(&data->metersPerUnit);
        }
        else if (data->reference.As<IGeographicCoordinateSystem>())
            data->geographic = true;
    }
    input.geographic = data->geographic;
    std::optional<network::Topology> stored;
    if (withPoints && packedRows->geographic == data->geographic &&
        network::FinishTopologyFromPoints(input, packedRows->rows.turnEdges, packedRows->edges))
        stored = std::move(packedRows->edges);
    else if (withPoints)
    {
        // The rows, for the readings below.
        packedRows->rows.edges = network::StoredEdgesOf(packedRows->edges);
        packedRows->edges = network::Topology();
    }
    data->topologyPacked = stored.has_value();
    if (!stored)
    {
        data->valuesPacked = false;
        // The shapes left unread, for the rows' other readings.
        for (const Shapeless& unread : shapeless)
        {
            network::TopologyInput again;
            auto& byOid = data->rows[unread.source->id];
            byOid = network::SourceValues{};
            ComPtr<ISpatialReference> reference;
            ReadEdgeSource(unread.open, d, *unread.source, evaluated, true, again, byOid,
                           &reference);
            input.edgeSources[unread.at] = std::move(again.edgeSources.back());
        }
        if (topologyFormat == kTopologyFormat && topologyDigest == DigestText(input))
            stored = ReadStoredTopology(workspace, data->workspacePath, d, packedRows, input,
                                        &data->topologyPacked);
    }
    data->topologyStored = stored.has_value();
    data->topology = stored ? std::move(*stored) : network::BuildTopology(input);
    data->PrepareValues();
    return data;
}

template <class Body> HRESULT Guard(Body&& body) noexcept
{
    try
    {
        t_lastError.clear();
        return body();
    }
    catch (const StoreError& e)
    {
        t_lastError = e.what();
        return e.Result();
    }
    catch (...)
    {
        const HRESULT hr = rovadel::com::HResultFromCurrentException();
        t_lastError = "network dataset failure";
        return hr;
    }
}
} // namespace

HRESULT WriteNetworkDataset(IWorkspace* workspace, const NetworkDescription& description)
{
    if (workspace == nullptr)
        return E_POINTER;
    return Guard(
        [&]
        {
            Validate(description);
            auto features = ComPtr<IWorkspace>(workspace).As<IFeatureWorkspace>();
            if (!features)
                throw StoreError(E_NOINTERFACE, "the workspace cannot create tables");
            {
                Bstr settings(u"network_settings");
                ComPtr<ITable> existing;
                Check(features->OpenTable(settings, existing.Put()), "looking for a network");
                if (existing)
                    throw StoreError(GDB_E_EXISTS, "the workspace holds a network dataset already");
            }
            ComPtr<ISpatialReference> reference;
            if (!description.spatialReference.empty())
                Check(CreateSpatialReferenceFromText(description.spatialReference, reference.Put()),
                      "reading the network's spatial reference");
            // Every class stays in load-only mode until the last is written: the whole network
            // goes in as one transaction.
            std::vector<std::unique_ptr<LoadOnly>> loads;
            for (const ClassDescription& c : description.classes)
                CreateClass(features.Get(), reference.Get(), c, loads);
            std::vector<ClassDescription> topology;
            std::vector<std::pair<std::u16string, std::u16string>> topologySettings;
            std::optional<network::StoredTopology> stored;
            if (t_storeTopology)
                AddTopologyTables(description, reference.Get(), &topology, &topologySettings,
                                  &stored);
            for (const ClassDescription& c : NetworkTables(description, topologySettings))
                CreateClass(features.Get(), nullptr, c, loads);
            for (const ClassDescription& c : topology)
                CreateClass(features.Get(), nullptr, c, loads);
            const bool packs = stored && TakesPackedTopology(workspace);
            if (packs)
                CreatePackedTopology(features.Get(), *stored, PackedValuesOf(description),
                                     IsGeographic(reference.Get()), loads);
            while (!loads.empty())
            {
                loads.back()->Leave();
                loads.pop_back();
            }
            // After the rows, which would fire them. Without them the packed row is never read.
            if (packs)
            {
                std::vector<std::string> triggers;
                for (auto& [name, sql] : PackedTriggers(description))
                    triggers.push_back(std::move(sql));
                for (auto& [name, sql] : PointTriggers(description))
                    triggers.push_back(std::move(sql));
                detail::Gdal().runStatements(workspace, triggers);
            }
            return S_OK;
        });
}

HRESULT OpenNetworkDataset(IWorkspace* workspace, INetworkDataset** dataset)
{
    if (workspace == nullptr || dataset == nullptr)
        return E_POINTER;
    *dataset = nullptr;
    return Guard(
        [&]
        {
            // The open's reads of a file read into memory share one read lock.
            gdb::MemoryTableSource* source = MemorySource(workspace);
            const std::shared_ptr<void> held = source != nullptr ? source->HoldReads() : nullptr;
            std::shared_ptr<NetworkData> data = Load(workspace);
            return MakeObject<network::NetworkDatasetObject>(std::move(data))
                .As<INetworkDataset>()
                .CopyTo(dataset);
        });
}

HRESULT OpenNetworkDatasetFile(const std::string& path, INetworkDataset** dataset)
{
    if (dataset == nullptr)
        return E_POINTER;
    *dataset = nullptr;
    // Read into memory through SQLite where the file allows, else through GDAL.
    ComPtr<IWorkspace> workspace;
    HRESULT hr = OpenGeoPackageSnapshot(path, workspace.Put());
    if (hr != S_OK)
        hr = OpenGeoPackageWorkspace(path, workspace.Put());
    if (FAILED(hr))
    {
        t_lastError = "cannot open " + path + ": " + LastGeodatabaseError();
        return hr;
    }
    return OpenNetworkDataset(workspace.Get(), dataset);
}

std::string LastNetworkError() { return t_lastError; }

namespace network
{
void StoreTopologyOnWrite(bool store) { t_storeTopology = store; }
} // namespace network
} // namespace rovadel::host
