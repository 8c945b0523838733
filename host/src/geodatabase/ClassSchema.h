#pragma once

// The fields a new table or feature class is given, read through their faces and checked once for
// every kind of workspace: usable and distinct names, one object-id field, for a feature class one
// shape field (of the name asked for) with a geometry definition of a type the geodatabase stores,
// attribute types the geodatabase stores.

#include "GdbSupport.h"
#include "host/geodatabase/Fields.h"
#include "host/geometry/SpatialReference.h"

#include <string>
#include <vector>

namespace rovadel::host::gdb
{
// One field as given.
struct FieldDefinition
{
    std::string name;
    std::string alias; // empty when it is the name
    std::int32_t type = 0;
    std::int32_t length = 0;
    bool nullable = true;
    ComPtr<IDomain> domain;
    ComPtr<IGeometryDef> geometryDef;
};

class ClassSchema
{
  public:
    std::vector<FieldDefinition> definitions; // in the order given
    std::size_t oid = 0;
    std::ptrdiff_t shape = -1; // none for a table
    std::vector<std::size_t> attributes;
    // For a feature class, what its shape field's geometry definition gives: one of the stored
    // geometry types (point, multipoint, polyline, polygon), heights, measures, the reference.
    std::int32_t shapeType = 0;
    bool hasZ = false;
    bool hasM = false;
    ComPtr<ISpatialReference> reference;

    const FieldDefinition& Oid() const { return definitions[oid]; }
    const FieldDefinition* Shape() const
    {
        return shape < 0 ? nullptr : &definitions[static_cast<std::size_t>(shape)];
    }
    std::vector<const FieldDefinition*> Attributes() const;
};

// Reads and checks fields; GDB_E_INVALID_FIELDS naming the fault otherwise (E_POINTER for null).
ClassSchema ReadClassSchema(IFields* fields, bool feature, const std::string& shapeFieldName);
} // namespace rovadel::host::gdb
