#pragma once

// The small creatable objects of the geodatabase: coded-value domains, query and spatial filters,
// memory blob streams.

#include "host/ComObject.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Geometry.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rovadel::host::gdb
{
class CodedValueDomain final : public ComObject<IDomain, ICodedValueDomain>
{
  public:
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_FieldType(std::int32_t* type) override;
    HRESULT put_FieldType(std::int32_t type) override;
    HRESULT get_Type(std::int32_t* kind) override;
    HRESULT get_Description(BSTR* text) override;
    HRESULT put_Description(BSTR text) override;
    HRESULT get_CodeCount(std::int32_t* count) override;
    HRESULT get_Name(std::int32_t index, BSTR* name) override;
    HRESULT get_Value(std::int32_t index, VARIANT* value) override;
    HRESULT AddCode(VARIANT value, BSTR name) override;
    HRESULT DeleteCode(VARIANT value) override;

    // A code: numbers for number field types, text for strings.
    struct Code
    {
        double number = 0.0;
        std::string text;
        std::string name;
    };
    bool IsTextDomain() const { return fieldType == kFieldString; }
    // The code's value as the store writes it.
    std::string CodeText(const Code& code) const;

    std::string name;
    std::string description;
    std::int32_t fieldType = kFieldInteger;
    std::vector<Code> codes;

  protected:
    const CLSID& ObjectClassId() const noexcept override;

  private:
    bool Convert(const VARIANT& value, Code& code) const;
};

class QueryFilter final : public ComObject<ISpatialFilter>
{
  public:
    // spatial: the object answers the spatial filter face too.
    explicit QueryFilter(bool spatial) : m_spatial(spatial) {}

    HRESULT get_WhereClause(BSTR* clause) override;
    HRESULT put_WhereClause(BSTR clause) override;
    HRESULT get_SubFields(BSTR* fields) override;
    HRESULT put_SubFields(BSTR fields) override;
    HRESULT AddField(BSTR name) override;
    HRESULT get_PostfixClause(BSTR* clause) override;
    HRESULT put_PostfixClause(BSTR clause) override;
    HRESULT putref_Geometry(IGeometry* geometry) override;
    HRESULT get_Geometry(IGeometry** geometry) override;
    HRESULT put_GeometryField(BSTR name) override;
    HRESULT get_GeometryField(BSTR* name) override;
    HRESULT put_SearchOrder(std::int32_t order) override;
    HRESULT get_SearchOrder(std::int32_t* order) override;
    HRESULT put_SpatialRel(std::int32_t relation) override;
    HRESULT get_SpatialRel(std::int32_t* relation) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override;

  private:
    bool m_spatial;
    std::u16string m_where;
    std::u16string m_subFields = u"*";
    std::u16string m_postfix;
    ComPtr<IGeometry> m_geometry;
    std::u16string m_geometryField;
    std::int32_t m_searchOrder = 0;
    std::int32_t m_spatialRel = kSpatialRelEnvelopeIntersects;
};

class MemoryBlobStream final : public ComObject<IMemoryBlobStream>
{
  public:
    HRESULT get_Size(std::uint32_t* size) override;
    HRESULT ImportFromMemory(const std::uint8_t* data, std::uint32_t size) override;
    HRESULT Write(const std::uint8_t* data, std::uint32_t size) override;
    HRESULT
    ExportToMemory(std::uint8_t* data, std::uint32_t capacity, std::uint32_t* copied) override;

    std::vector<std::uint8_t> bytes;

  protected:
    const CLSID& ObjectClassId() const noexcept override;
};

// Writes a blob value of these bytes into value (empty before): a new memory blob stream, as the
// tables answer a blob.
void PutBlob(const std::uint8_t* data, std::size_t size, VARIANT* value);
// The bytes of a blob value: VT_UNKNOWN of a memory blob stream or VT_ARRAY | VT_UI1 (one
// dimension); false for anything else.
bool BlobBytesOf(const VARIANT& value, std::vector<std::uint8_t>& out);
} // namespace rovadel::host::gdb
