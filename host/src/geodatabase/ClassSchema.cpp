#include "ClassSchema.h"

#include "host/geometry/Geometry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rovadel::host::gdb
{
namespace
{
ComPtr<Field> ReadDefinition(IField* field)
{
    auto s = MakeObject<Field>();
    if (!ReadField(field, *s))
        Fail(GDB_E_INVALID_FIELDS, "a field definition cannot be read");
    s->nullable = s->nullable && s->type != kFieldObjectId;
    if (s->alias == s->name)
        s->alias.clear();
    if (s->type != kFieldString)
        s->length = 0;
    if (s->type != kFieldGeometry)
        s->geometryDef = nullptr;
    s->frozen = true;
    return s;
}
} // namespace

std::vector<Field*> ClassSchema::Attributes() const
{
    std::vector<Field*> out;
    for (std::size_t i : attributes)
        out.push_back(definitions[i].Get());
    return out;
}

ClassSchema ReadClassSchema(IFields* fields, bool feature, const std::string& shapeFieldName)
{
    if (fields == nullptr)
        Fail(E_POINTER, "no fields given");
    std::int32_t count = 0;
    if (FAILED(fields->get_FieldCount(&count)))
        Fail(GDB_E_INVALID_FIELDS, "the fields cannot be read");
    ClassSchema schema;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IField> field;
        if (FAILED(fields->get_Field(i, field.Put())) || !field)
            Fail(GDB_E_INVALID_FIELDS, "field " + std::to_string(i) + " cannot be read");
        schema.definitions.push_back(ReadDefinition(field.Get()));
    }
    bool hasOid = false;
    // The names folded for the check that none is given twice: two ASCII names are the same
    // exactly when they fold alike, any other pair is compared as EqualNoCase compares it.
    std::vector<std::string> folded;
    std::vector<bool> ascii;
    folded.reserve(schema.definitions.size());
    ascii.reserve(schema.definitions.size());
    for (const ComPtr<Field>& d : schema.definitions)
    {
        ascii.push_back(std::all_of(d->name.begin(), d->name.end(),
                                    [](char c) { return (c & 0x80) == 0; }));
        folded.push_back(FoldName(d->name));
    }
    for (std::size_t i = 0; i < schema.definitions.size(); ++i)
    {
        const Field& s = *schema.definitions[i];
        if (!IsUsableName(s.name))
            Fail(GDB_E_INVALID_FIELDS, "field " + std::to_string(i) + " has no usable name");
        for (std::size_t j = 0; j < i; ++j)
            if (ascii[i] && ascii[j] ? folded[i] == folded[j]
                                     : EqualNoCase(schema.definitions[j]->name, s.name))
                Fail(GDB_E_INVALID_FIELDS, "the field \"" + s.name + "\" is given twice");
        if (s.type == kFieldObjectId)
        {
            if (hasOid)
                Fail(GDB_E_INVALID_FIELDS, "more than one object-id field");
            schema.oid = i;
            hasOid = true;
        }
        else if (s.type == kFieldGeometry)
        {
            if (!feature)
                Fail(GDB_E_INVALID_FIELDS, "a table has no shape field");
            if (schema.shape >= 0)
                Fail(GDB_E_INVALID_FIELDS, "more than one shape field");
            if (!shapeFieldName.empty() && !EqualNoCase(shapeFieldName, s.name))
                Fail(GDB_E_INVALID_FIELDS,
                     "the shape field is not named \"" + shapeFieldName + "\"");
            if (!s.geometryDef)
                Fail(GDB_E_INVALID_FIELDS, "the shape field has no geometry definition");
            schema.shape = static_cast<std::ptrdiff_t>(i);
        }
        else if (s.type >= kFieldSmallInteger && s.type <= kFieldBlob)
            schema.attributes.push_back(i);
        else
            Fail(GDB_E_INVALID_FIELDS, "field \"" + s.name + "\" has type " +
                                           std::to_string(s.type) +
                                           ", which the geodatabase does not store");
    }
    if (!hasOid)
        Fail(GDB_E_INVALID_FIELDS, "an object-id field is required");
    if (feature && schema.shape < 0)
        Fail(GDB_E_INVALID_FIELDS, "a feature class needs a shape field");
    if (const Field* shape = schema.Shape())
    {
        VARIANT_BOOL z = VARIANT_FALSE;
        VARIANT_BOOL m = VARIANT_FALSE;
        IGeometryDef* def = shape->geometryDef.Get();
        if (FAILED(def->get_GeometryType(&schema.shapeType)) || FAILED(def->get_HasZ(&z)) ||
            FAILED(def->get_HasM(&m)) || FAILED(def->get_SpatialReference(schema.reference.Put())))
            Fail(GDB_E_INVALID_FIELDS, "the geometry definition cannot be read");
        if (schema.shapeType != kGeometryPoint && schema.shapeType != kGeometryMultipoint &&
            schema.shapeType != kGeometryPolyline && schema.shapeType != kGeometryPolygon)
            Fail(GDB_E_INVALID_FIELDS, "the geometry type " + std::to_string(schema.shapeType) +
                                           " is not stored: a shape field holds points, "
                                           "multipoints, polylines or polygons");
        schema.hasZ = z == VARIANT_TRUE;
        schema.hasM = m == VARIANT_TRUE;
    }
    return schema;
}
} // namespace rovadel::host::gdb
