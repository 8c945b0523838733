#pragma once

// The fields a new table or feature class is given, read through their faces and checked once for
// every kind of workspace: usable and distinct names, one object-id field, for a feature class one
// shape field (of the name asked for) with a geometry definition of a type the geodatabase stores,
// attribute types the geodatabase stores.

#include "FieldObjects.h"
#include "GdbSupport.h"
#include "host/geodatabase/Fields.h"
#include "host/geometry/SpatialReference.h"

#include <string>
#include <vector>

namespace rovadel::host::gdb
{
class ClassSchema
{
  public:
    // The fields in the order given, each read into a frozen field of its own: the alias empty
    // when it is the name, a width only for a text, a geometry definition only for the shape,
    // the object id never null.
    std::vector<ComPtr<Field>> definitions;
    std::size_t oid = 0;
    std::ptrdiff_t shape = -1; // none for a table
    std::vector<std::size_t> attributes;
    // For a feature class, what its shape field's geometry definition gives: one of the stored
    // geometry types (point, multipoint, polyline, polygon), heights, measures, the reference.
    std::int32_t shapeType = 0;
    bool hasZ = false;
    bool hasM = false;
    ComPtr<ISpatialReference> reference;

    Field& Oid() const { return *definitions[oid]; }
    Field* Shape() const
    {
        return shape < 0 ? nullptr : definitions[static_cast<std::size_t>(shape)].Get();
    }
    std::vector<Field*> Attributes() const;
};

// Reads and checks fields; GDB_E_INVALID_FIELDS naming the fault otherwise (E_POINTER for null).
ClassSchema ReadClassSchema(IFields* fields, bool feature, const std::string& shapeFieldName);
} // namespace rovadel::host::gdb
