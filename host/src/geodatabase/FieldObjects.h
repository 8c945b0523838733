#pragma once

// The creatable field objects: fields collections, fields, geometry definitions, attribute
// indexes and index lists. Objects that describe a stored table are frozen: their edit faces
// answer E_ACCESSDENIED, while a clone is free to change.

#include "host/ComObject.h"
#include "host/geodatabase/Fields.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"

#include <string>
#include <vector>

namespace rovadel::host::gdb
{
class GeometryDef final : public ComObject<IGeometryDef, IGeometryDefEdit, IClone>
{
  public:
    HRESULT get_GeometryType(std::int32_t* type) override;
    HRESULT get_HasZ(VARIANT_BOOL* hasZ) override;
    HRESULT get_HasM(VARIANT_BOOL* hasM) override;
    HRESULT get_SpatialReference(ISpatialReference** reference) override;
    HRESULT get_GridCount(std::int32_t* count) override;
    HRESULT put_GeometryType(std::int32_t type) override;
    HRESULT put_HasZ(VARIANT_BOOL hasZ) override;
    HRESULT put_HasM(VARIANT_BOOL hasM) override;
    HRESULT putref_SpatialReference(ISpatialReference* reference) override;
    HRESULT put_GridCount(std::int32_t count) override;
    HRESULT Clone(IClone** copy) override;
    HRESULT Assign(IClone* source) override;
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

    std::int32_t type = 1;
    bool hasZ = false;
    bool hasM = false;
    ComPtr<ISpatialReference> reference;
    std::int32_t gridCount = 0;
    bool frozen = false;

  protected:
    const CLSID& ObjectClassId() const noexcept override;
};

class Field final : public ComObject<IField, IObjectIdFieldEdit, IClone>
{
  public:
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_AliasName(BSTR* alias) override;
    HRESULT get_Type(std::int32_t* type) override;
    HRESULT get_Length(std::int32_t* length) override;
    HRESULT get_IsNullable(VARIANT_BOOL* nullable) override;
    HRESULT get_Domain(IDomain** domain) override;
    HRESULT get_GeometryDef(IGeometryDef** definition) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT put_AliasName(BSTR alias) override;
    HRESULT put_Type(std::int32_t type) override;
    HRESULT put_Length(std::int32_t length) override;
    HRESULT put_IsNullable(VARIANT_BOOL nullable) override;
    HRESULT putref_Domain(IDomain* domain) override;
    HRESULT putref_GeometryDef(IGeometryDef* definition) override;
    HRESULT Clone(IClone** copy) override;
    HRESULT Assign(IClone* source) override;
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

    std::string name;  // UTF-8
    std::string alias; // empty: the name
    std::int32_t type = kFieldInteger;
    std::int32_t length = 0;
    bool nullable = true;
    ComPtr<IDomain> domain;
    ComPtr<IGeometryDef> geometryDef;
    bool frozen = false;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override;
};

class Fields final : public ComObject<IFieldsEdit>
{
  public:
    HRESULT get_FieldCount(std::int32_t* count) override;
    HRESULT get_Field(std::int32_t index, IField** field) override;
    HRESULT FindField(BSTR name, std::int32_t* index) override;
    HRESULT AddField(IField* field) override;
    HRESULT DeleteAllFields() override;

    std::vector<ComPtr<IField>> items;
    bool frozen = false;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override;
};

class Index final : public ComObject<IIndex, IIndexEdit>
{
  public:
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Fields(IFields** fields) override;
    HRESULT get_IsUnique(VARIANT_BOOL* unique) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT putref_Fields(IFields* fields) override;
    HRESULT put_IsUnique(VARIANT_BOOL unique) override;

    std::string name;
    ComPtr<IFields> fields;
    bool unique = false;
    bool frozen = false;

  protected:
    const CLSID& ObjectClassId() const noexcept override;
};

class Indexes final : public ComObject<IIndexes>
{
  public:
    HRESULT get_IndexCount(std::int32_t* count) override;
    HRESULT get_Index(std::int32_t index, IIndex** result) override;
    HRESULT FindIndex(BSTR name, IIndex** result) override;

    std::vector<ComPtr<Index>> items;
};

// Adds a new frozen field named name of the given type to fields (the fields of a stored table)
// and answers it, for the properties that follow.
Field& AddFrozenField(Fields& fields, const std::string& name, std::int32_t type);
// Reads every property of field into definition as field answers it (its geometry definition
// not copied); false when one cannot be read (the name, alias, nullable flag and geometry
// definition are then left as they were).
bool ReadField(IField* field, Field& definition);
// A frozen geometry definition (the shape fields of stored classes).
ComPtr<IGeometryDef>
MakeFrozenGeometryDef(std::int32_t type, bool hasZ, bool hasM, ComPtr<ISpatialReference> reference);
} // namespace rovadel::host::gdb
