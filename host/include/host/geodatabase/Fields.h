#pragma once

// Fields, geometry definitions, domains and attribute indexes of the host's geodatabase.
//
// Conventions of all geodatabase interfaces:
// - Texts cross as BSTR; an out BSTR belongs to the caller. A null out pointer gives E_POINTER.
// - Field positions are the host's: the object-id field and the shape field count as fields.
// - An index out of range gives E_INVALIDARG. Methods never throw.

#include "host/GeodatabaseIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ISpatialReference;

// A domain: its name, the field type it applies to and its kind.
struct IDomain : IUnknown
{
    ROVADEL_INTERFACE(IDomain, ids::kIidDomain);

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // One of FieldType (integers, doubles or strings).
    virtual HRESULT get_FieldType(std::int32_t* type) = 0;
    virtual HRESULT put_FieldType(std::int32_t type) = 0;
    // kDomainCodedValue or kDomainRange.
    virtual HRESULT get_Type(std::int32_t* kind) = 0;
    virtual HRESULT get_Description(BSTR* text) = 0;
    virtual HRESULT put_Description(BSTR text) = 0;
};

// A coded-value domain: codes (values of the domain's field type) with their names, in the order
// they were added. A domain read from a workspace answers number codes in increasing order, text
// codes in the order of their texts (a GeoPackage keeps no order of its own).
struct ICodedValueDomain : IUnknown
{
    ROVADEL_INTERFACE(ICodedValueDomain, ids::kIidCodedValueDomain);

    virtual HRESULT get_CodeCount(std::int32_t* count) = 0;
    virtual HRESULT get_Name(std::int32_t index, BSTR* name) = 0;
    virtual HRESULT get_Value(std::int32_t index, VARIANT* value) = 0;
    // Adds a code; a value already present gives E_INVALIDARG, as does an empty or null value.
    virtual HRESULT AddCode(VARIANT value, BSTR name) = 0;
    // Removes the code of that value (S_FALSE when there is none).
    virtual HRESULT DeleteCode(VARIANT value) = 0;
};

// The geometry definition of a shape field.
struct IGeometryDef : IUnknown
{
    ROVADEL_INTERFACE(IGeometryDef, ids::kIidGeometryDef);

    // One of GeometryType (point, multipoint, polyline, polygon).
    virtual HRESULT get_GeometryType(std::int32_t* type) = 0;
    virtual HRESULT get_HasZ(VARIANT_BOOL* hasZ) = 0;
    virtual HRESULT get_HasM(VARIANT_BOOL* hasM) = 0;
    // S_OK and null when there is none.
    virtual HRESULT get_SpatialReference(ISpatialReference** reference) = 0;
    // A further integer setting, kept as given (0 until set); the store does not use it.
    virtual HRESULT get_GridCount(std::int32_t* count) = 0;
};

struct IGeometryDefEdit : IUnknown
{
    ROVADEL_INTERFACE(IGeometryDefEdit, ids::kIidGeometryDefEdit);

    virtual HRESULT put_GeometryType(std::int32_t type) = 0;
    virtual HRESULT put_HasZ(VARIANT_BOOL hasZ) = 0;
    virtual HRESULT put_HasM(VARIANT_BOOL hasM) = 0;
    virtual HRESULT putref_SpatialReference(ISpatialReference* reference) = 0;
    virtual HRESULT put_GridCount(std::int32_t count) = 0;
};

// A field (read).
struct IField : IUnknown
{
    ROVADEL_INTERFACE(IField, ids::kIidField);

    virtual HRESULT get_Name(BSTR* name) = 0;
    // The alias; the name when none was given.
    virtual HRESULT get_AliasName(BSTR* alias) = 0;
    // One of FieldType.
    virtual HRESULT get_Type(std::int32_t* type) = 0;
    // Strings: the largest number of characters (0: no limit); other types their byte size.
    virtual HRESULT get_Length(std::int32_t* length) = 0;
    virtual HRESULT get_IsNullable(VARIANT_BOOL* nullable) = 0;
    // S_OK and null without a domain.
    virtual HRESULT get_Domain(IDomain** domain) = 0;
    // Shape fields: the geometry definition; other fields S_OK and null.
    virtual HRESULT get_GeometryDef(IGeometryDef** definition) = 0;
};

// A field (edit), for fields not yet part of a table.
struct IFieldEdit : IUnknown
{
    ROVADEL_INTERFACE(IFieldEdit, ids::kIidFieldEdit);

    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT put_AliasName(BSTR alias) = 0;
    virtual HRESULT put_Type(std::int32_t type) = 0;
    virtual HRESULT put_Length(std::int32_t length) = 0;
    virtual HRESULT put_IsNullable(VARIANT_BOOL nullable) = 0;
    virtual HRESULT putref_Domain(IDomain* domain) = 0;
    virtual HRESULT putref_GeometryDef(IGeometryDef* definition) = 0;
};

// The same edit operations, the face through which the object-id field is made.
struct IObjectIdFieldEdit : IFieldEdit
{
    ROVADEL_INTERFACE(IObjectIdFieldEdit, ids::kIidObjectIdFieldEdit);
};

// A fields collection (read).
struct IFields : IUnknown
{
    ROVADEL_INTERFACE(IFields, ids::kIidFields);

    virtual HRESULT get_FieldCount(std::int32_t* count) = 0;
    virtual HRESULT get_Field(std::int32_t index, IField** field) = 0;
    // The position of the field of that name, compared ignoring case; S_OK and -1 when absent.
    virtual HRESULT FindField(BSTR name, std::int32_t* index) = 0;
};

// A fields collection (edit), for the fields of a table or an index being made.
struct IFieldsEdit : IFields
{
    ROVADEL_INTERFACE(IFieldsEdit, ids::kIidFieldsEdit);

    // Appends a field (kept by reference, so later edits of it count).
    virtual HRESULT AddField(IField* field) = 0;
    virtual HRESULT DeleteAllFields() = 0;
};

// An attribute index (read).
struct IIndex : IUnknown
{
    ROVADEL_INTERFACE(IIndex, ids::kIidIndex);

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_Fields(IFields** fields) = 0;
    virtual HRESULT get_IsUnique(VARIANT_BOOL* unique) = 0;
};

struct IIndexEdit : IUnknown
{
    ROVADEL_INTERFACE(IIndexEdit, ids::kIidIndexEdit);

    // Any name a table may take (host/geodatabase/Workspace.h); the store refuses others.
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT putref_Fields(IFields* fields) = 0;
    virtual HRESULT put_IsUnique(VARIANT_BOOL unique) = 0;
};

// The attribute indexes of a class.
struct IIndexes : IUnknown
{
    ROVADEL_INTERFACE(IIndexes, ids::kIidIndexes);

    virtual HRESULT get_IndexCount(std::int32_t* count) = 0;
    virtual HRESULT get_Index(std::int32_t index, IIndex** result) = 0;
    // The index of that name (ignoring case); S_OK and null when there is none.
    virtual HRESULT FindIndex(BSTR name, IIndex** result) = 0;
};
} // namespace rovadel::host
