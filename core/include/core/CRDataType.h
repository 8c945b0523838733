#pragma once

// Typed values: small counted boxes with a type id, a null state and a value, visited instead of
// switched on. Two visitor families reach them: CRDataTypeVisitor through the value face
// (CRDataType), CRDTypeVisitor through the implementation face (CRDTypeImplI).

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CRDataTypeVisitor;
class CRDTypeVisitor;
class CVoidHndlVInt;

// Type ids of CRDataType::GetTypeId.
inline constexpr std::uint32_t kRDTypeFLOAT64 = 0;
inline constexpr std::uint32_t kRDTypeINT32 = 1;
inline constexpr std::uint32_t kRDTypeString = 2;
inline constexpr std::uint32_t kRDTypeUINT32 = 5;
inline constexpr std::uint32_t kRDTypeVoid = 6;
// The implementation face's type code of a Void value (the others equal the type id).
inline constexpr std::uint32_t kRDTypeImplVoid = 7;

class CRDataType
{
  public:
    virtual ~CRDataType() = default;

    virtual std::uint32_t GetTypeId() const = 0;
    // 1 for every value kind of the system.
    virtual std::uint32_t GetVersion() const = 0;
    // Calls the visitor's slot for this value's type with this value: 1 visited, 0 refused
    // (no visitor, or a visitor whose version is below the value's).
    virtual int Accept(CRDataTypeVisitor* visitor) = 0;
    // Whether the value is null (a Void value: whether it holds no object).
    virtual int IsNull() const = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRDataType() = default;
    CRDataType(const CRDataType&) = default;
    CRDataType& operator=(const CRDataType&) = default;
};

class CRStringType : public CRDataType
{
  public:
    // The text ("" for an empty value): 1, or 0 when the value is null (text then "").
    virtual int GetValue(const char16_t*& text) const = 0;
};

class CRINT32Type : public CRDataType
{
  public:
    virtual std::int32_t GetValue() const = 0;
};

class CRUINT32Type : public CRDataType
{
  public:
    virtual std::uint32_t GetValue() const = 0;
};

class CRFLOAT64Type : public CRDataType
{
  public:
    virtual double GetValue() const = 0;
};

class CRVoidType : public CRDataType
{
  public:
    // The held handle (borrowed; valid while the value lives): 1, or 0 and null when none.
    virtual int GetValue(CVoidHndlVInt*& handle) const = 0;
};

// A value kind without a slot of its own in the visitors: a scaled integer (raw value and the
// number of decimals, value = raw / 10^decimals) that announces the length of its text form.
class CRGenericType : public CRDataType
{
  public:
    virtual std::int64_t GetRawValue() const = 0;
    virtual std::uint32_t GetDecimals() const = 0;
    virtual std::uint32_t GetTextLength() const = 0;
};

// The visitor of the value face. Each visit receives the visited value.
class CRDataTypeVisitor
{
  public:
    // The newest value version the visitor knows (1 in every visitor of the system).
    virtual std::uint32_t GetVersion() const = 0;
    virtual void VisitGeneric(CRGenericType& value) = 0;
    virtual void VisitVoid(CRVoidType& value) = 0;
    virtual void VisitString(CRStringType& value) = 0;
    virtual void VisitUINT32(CRUINT32Type& value) = 0;
    virtual void VisitINT32(CRINT32Type& value) = 0;
    virtual void VisitFLOAT64(CRFLOAT64Type& value) = 0;

    virtual ~CRDataTypeVisitor() = default;

  protected:
    CRDataTypeVisitor() = default;
    CRDataTypeVisitor(const CRDataTypeVisitor&) = default;
    CRDataTypeVisitor& operator=(const CRDataTypeVisitor&) = default;
};

// The visitor of the implementation face; the data-access code implements it.
class CRDTypeVisitor
{
  public:
    virtual std::uint32_t GetVersion() const = 0;
    virtual void VisitVoid(CRVoidType& value) = 0;
    virtual void VisitString(CRStringType& value) = 0;
    virtual void VisitUINT32(CRUINT32Type& value) = 0;
    virtual void VisitINT32(CRINT32Type& value) = 0;
    virtual void VisitFLOAT64(CRFLOAT64Type& value) = 0;

    virtual ~CRDTypeVisitor() = default;

  protected:
    CRDTypeVisitor() = default;
    CRDTypeVisitor(const CRDTypeVisitor&) = default;
    CRDTypeVisitor& operator=(const CRDTypeVisitor&) = default;
};

// The second face of every value object.
class CRDTypeImplI
{
  public:
    virtual ~CRDTypeImplI() = default;

    // As the type id, except a Void value: kRDTypeImplVoid.
    virtual std::uint32_t GetTypeCode() const = 0;
    virtual std::uint32_t GetVersion() const = 0;
    virtual int Accept(CRDTypeVisitor* visitor) = 0;
    // The value face of the same object.
    virtual CRDataType* GetDataType() = 0;
    // {owner face, value face} counted into owner: 1, or 0 (owner untouched) when no owner is set.
    virtual int GetOwner(CMyUnkPtr<CRDataType>& owner) = 0;

  protected:
    CRDTypeImplI() = default;
    CRDTypeImplI(const CRDTypeImplI&) = default;
    CRDTypeImplI& operator=(const CRDTypeImplI&) = default;
};
