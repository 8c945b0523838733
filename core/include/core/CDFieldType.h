#pragma once

// Field types: the type of one field of a source or output table, visited the same way as the
// typed values. Each field kind may carry optional properties; a getter answers 1 and the value
// when the property is set, 0 when not. The table layer gives them their meaning: a String field
// carries its length, a ShapeF64 field its geometry kind (0 point, 1 polyline, 2 polygon,
// 3 multipoint) as the first property.

#include "core/CMyUnkPtr.h"
#include "core/CVex.h"

#include <cstdint>

class CDFieldVisitor;
class CFLOAT64Field;
class CINT32Field;
class CStringField;
class CShapeF64Field;

// Type codes of CDFieldType::GetTypeCode.
inline constexpr std::uint32_t kDFieldFLOAT64 = 0;
inline constexpr std::uint32_t kDFieldINT32 = 2;
inline constexpr std::uint32_t kDFieldString = 4;
inline constexpr std::uint32_t kDFieldShapeF64 = 7;

class CDFieldType
{
  public:
    virtual ~CDFieldType() = default;

    virtual std::uint32_t GetTypeCode() const = 0;
    virtual std::uint32_t GetVersion() const = 0;
    // Calls the visitor's slot for this field kind: 1 visited, 0 refused (no visitor, or one
    // whose version is below the field kind's).
    virtual int Accept(CDFieldVisitor* visitor) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDFieldType() = default;
    CDFieldType(const CDFieldType&) = default;
    CDFieldType& operator=(const CDFieldType&) = default;
};

class CDFieldVisitor
{
  public:
    virtual ~CDFieldVisitor() = default;

    // The newest field version the visitor knows (1 in every visitor of the system).
    virtual std::uint32_t GetVersion() const = 0;
    virtual void VisitShapeF64(CShapeF64Field& field) = 0;
    virtual void VisitString(CStringField& field) = 0;
    virtual void VisitINT32(CINT32Field& field) = 0;
    virtual void VisitFLOAT64(CFLOAT64Field& field) = 0;

  protected:
    CDFieldVisitor() = default;
    CDFieldVisitor(const CDFieldVisitor&) = default;
    CDFieldVisitor& operator=(const CDFieldVisitor&) = default;
};

template <class T> using CDFieldTypeL = CVexLeaf<T, CDFieldType, CDFieldVisitor>;

// The field kinds. Each is made as CMyUnkWrap<T> of its implementation class below.
class CFLOAT64Field : public CDFieldTypeL<CFLOAT64Field>
{
  public:
    std::uint32_t GetTypeCode() const override
    {
        return kDFieldFLOAT64;
    }
    std::uint32_t GetVersion() const override
    {
        return kVexVersion;
    }
    void Dispatch(CDFieldVisitor& visitor)
    {
        visitor.VisitFLOAT64(*this);
    }
};

class CINT32Field : public CDFieldTypeL<CINT32Field>
{
  public:
    std::uint32_t GetTypeCode() const override
    {
        return kDFieldINT32;
    }
    std::uint32_t GetVersion() const override
    {
        return kVexVersion;
    }
    virtual int GetProperty(std::uint32_t& value) const = 0;
    void Dispatch(CDFieldVisitor& visitor)
    {
        visitor.VisitINT32(*this);
    }
};

class CStringField : public CDFieldTypeL<CStringField>
{
  public:
    std::uint32_t GetTypeCode() const override
    {
        return kDFieldString;
    }
    std::uint32_t GetVersion() const override
    {
        return kVexVersion;
    }
    // The field's length.
    virtual int GetLength(std::uint32_t& value) const = 0;
    void Dispatch(CDFieldVisitor& visitor)
    {
        visitor.VisitString(*this);
    }
};

class CShapeF64Field : public CDFieldTypeL<CShapeF64Field>
{
  public:
    std::uint32_t GetTypeCode() const override
    {
        return kDFieldShapeF64;
    }
    std::uint32_t GetVersion() const override
    {
        return kVexVersion;
    }
    // The geometry kind (0 point, 1 polyline, 2 polygon, 3 multipoint).
    virtual int GetGeometryKind(std::uint32_t& value) const = 0;
    virtual int GetProperty2(std::uint32_t& value) const = 0;
    virtual int GetProperty3(std::uint32_t& value) const = 0;
    virtual int GetProperty4(std::uint64_t& value) const = 0;
    void Dispatch(CDFieldVisitor& visitor)
    {
        visitor.VisitShapeF64(*this);
    }
};

// One optional property: whether it is set, and its value.
template <class N> struct SOptionalProperty
{
    bool has = false;
    N value{};

    int Get(N& out) const noexcept
    {
        if (!has)
            return 0;
        out = value;
        return 1;
    }
    void Set(N v) noexcept
    {
        has = true;
        value = v;
    }
};

class CFLOAT64FieldImpl : public CFLOAT64Field
{
};

// The integer field kinds' common part.
class CIntegerFieldImpl
{
  public:
    SOptionalProperty<std::uint32_t> m_property;
};

class CINT32FieldImpl : public CINT32Field, public CIntegerFieldImpl
{
  public:
    int GetProperty(std::uint32_t& value) const override
    {
        return m_property.Get(value);
    }
};

class CStringFieldImpl : public CStringField
{
  public:
    int GetLength(std::uint32_t& value) const override
    {
        return m_length.Get(value);
    }

    SOptionalProperty<std::uint32_t> m_length;
};

class CShapeF64FieldImpl : public CShapeF64Field
{
  public:
    int GetGeometryKind(std::uint32_t& value) const override
    {
        return m_geometryKind.Get(value);
    }
    int GetProperty2(std::uint32_t& value) const override
    {
        return m_property2.Get(value);
    }
    int GetProperty3(std::uint32_t& value) const override
    {
        return m_property3.Get(value);
    }
    int GetProperty4(std::uint64_t& value) const override
    {
        return m_property4.Get(value);
    }

    SOptionalProperty<std::uint32_t> m_geometryKind;
    SOptionalProperty<std::uint32_t> m_property2;
    SOptionalProperty<std::uint32_t> m_property3;
    SOptionalProperty<std::uint64_t> m_property4;
};

// The factory of one field kind: Create makes a new field type carrying every property set on the
// factory. Throws std::bad_alloc when memory fails.
class CDFTypeFactI
{
  public:
    virtual ~CDFTypeFactI() = default;
    virtual void Create(CMyUnkPtr<CDFieldType>& field) const = 0;

  protected:
    CDFTypeFactI() = default;
    CDFTypeFactI(const CDFTypeFactI&) = default;
    CDFTypeFactI& operator=(const CDFTypeFactI&) = default;
};

class CFLOAT64FFact final : public CDFTypeFactI
{
  public:
    void Create(CMyUnkPtr<CDFieldType>& field) const override;
};

class CINT32FFact final : public CDFTypeFactI
{
  public:
    void Create(CMyUnkPtr<CDFieldType>& field) const override;

    SOptionalProperty<std::uint32_t> m_property;
};

class CStringFFact final : public CDFTypeFactI
{
  public:
    void Create(CMyUnkPtr<CDFieldType>& field) const override;

    SOptionalProperty<std::uint32_t> m_length;
};

class CShpF64FFact final : public CDFTypeFactI
{
  public:
    void Create(CMyUnkPtr<CDFieldType>& field) const override;

    SOptionalProperty<std::uint32_t> m_geometryKind;
    SOptionalProperty<std::uint32_t> m_property2;
    SOptionalProperty<std::uint32_t> m_property3;
    SOptionalProperty<std::uint64_t> m_property4;
};
