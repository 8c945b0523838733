#pragma once

// The value objects of the five value kinds. Each is made as CMyUnkWrap<T> (MakeMyUnk<T>()), or
// embedded in an owner as a CMyUnkWrap<T> member whose face is static; a value may name an owner
// face that GetOwner hands out with it.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CRDataType.h"
#include "core/CVex.h"

#include <cstdint>

template <class T> using CRDTypeImplL = CVexLeaf<T, CRDTypeImplI, CRDTypeVisitor>;

// What the value kinds share: both faces, the version and the owner face.
template <class T, class Typed>
class CRDTypeValueBase : public CVexLeaf<T, Typed, CRDataTypeVisitor>, public CRDTypeImplL<T>
{
  public:
    using CVexLeaf<T, Typed, CRDataTypeVisitor>::Accept;
    using CRDTypeImplL<T>::Accept;

    std::uint32_t GetVersion() const override
    {
        return kVexVersion;
    }
    CRDataType* GetDataType() override
    {
        return this;
    }
    int GetOwner(CMyUnkPtr<CRDataType>& owner) override
    {
        if (m_owner == nullptr)
            return 0;
        owner = CMyUnkPtr<CRDataType>(m_owner, this);
        return 1;
    }

    // The owner face handed out by GetOwner (not counted here); null for none.
    void SetOwner(CMyUnknownI* owner) noexcept
    {
        m_owner = owner;
    }
    CMyUnknownI* GetOwnerFace() const noexcept
    {
        return m_owner;
    }

  private:
    CMyUnknownI* m_owner = nullptr;
};

// A number kind: a null flag (set at construction) and a value.
template <class T, class Typed, class N, std::uint32_t TypeId>
class CRDTypeNumberBase : public CRDTypeValueBase<T, Typed>
{
  public:
    std::uint32_t GetTypeId() const override
    {
        return TypeId;
    }
    std::uint32_t GetTypeCode() const override
    {
        return TypeId;
    }
    int IsNull() const override
    {
        return m_null != 0 ? 1 : 0;
    }
    N GetValue() const override
    {
        return m_value;
    }
    // Stores value and clears the null flag.
    void SetValue(N value) noexcept
    {
        m_value = value;
        m_null = 0;
    }

  private:
    std::uint32_t m_null = 1;
    N m_value{};
};

class CINT32TypeImpl : public CRDTypeNumberBase<CINT32TypeImpl, CRINT32Type, std::int32_t, kRDTypeINT32>
{
  public:
    void Dispatch(CRDataTypeVisitor& visitor)
    {
        visitor.VisitINT32(*this);
    }
    void Dispatch(CRDTypeVisitor& visitor)
    {
        visitor.VisitINT32(*this);
    }
};

class CUINT32TypeImpl
    : public CRDTypeNumberBase<CUINT32TypeImpl, CRUINT32Type, std::uint32_t, kRDTypeUINT32>
{
  public:
    void Dispatch(CRDataTypeVisitor& visitor)
    {
        visitor.VisitUINT32(*this);
    }
    void Dispatch(CRDTypeVisitor& visitor)
    {
        visitor.VisitUINT32(*this);
    }
};

class CFLOAT64TypeImpl
    : public CRDTypeNumberBase<CFLOAT64TypeImpl, CRFLOAT64Type, double, kRDTypeFLOAT64>
{
  public:
    void Dispatch(CRDataTypeVisitor& visitor)
    {
        visitor.VisitFLOAT64(*this);
    }
    void Dispatch(CRDTypeVisitor& visitor)
    {
        visitor.VisitFLOAT64(*this);
    }
};

class CStringTypeImpl : public CRDTypeValueBase<CStringTypeImpl, CRStringType>
{
  public:
    // Null, empty text, no owner.
    CStringTypeImpl() = default;

    std::uint32_t GetTypeId() const override
    {
        return kRDTypeString;
    }
    std::uint32_t GetTypeCode() const override
    {
        return kRDTypeString;
    }
    int IsNull() const override
    {
        return m_null != 0 ? 1 : 0;
    }
    int GetValue(const char16_t*& text) const override;

    // Stores a copy of text (null stores the empty text) and clears the null flag: 1; 0 when the
    // copy fails (the value is then unchanged).
    int SetValue(const char16_t* text) noexcept;

    void Dispatch(CRDataTypeVisitor& visitor)
    {
        visitor.VisitString(*this);
    }
    void Dispatch(CRDTypeVisitor& visitor)
    {
        visitor.VisitString(*this);
    }

  private:
    std::uint32_t m_null = 1;
    CMyString m_value;
};

class CVoidTypeImpl : public CRDTypeValueBase<CVoidTypeImpl, CRVoidType>
{
  public:
    CVoidTypeImpl();
    ~CVoidTypeImpl() override;

    std::uint32_t GetTypeId() const override
    {
        return kRDTypeVoid;
    }
    std::uint32_t GetTypeCode() const override
    {
        return kRDTypeImplVoid;
    }
    int IsNull() const override;
    int GetValue(CVoidHndlVInt*& handle) const override;

    // Holds handle (counted); an empty pair makes the value null.
    void SetHandle(const CMyUnkPtr<CVoidHndlVInt>& handle) noexcept;

    void Dispatch(CRDataTypeVisitor& visitor)
    {
        visitor.VisitVoid(*this);
    }
    void Dispatch(CRDTypeVisitor& visitor)
    {
        visitor.VisitVoid(*this);
    }

  private:
    CMyUnkPtr<CVoidHndlVInt> m_handle;
};

// A String value and its text, as MakeStringTypeValue fills them.
struct SRDStringValue
{
    // The value's own text; valid while value holds the object.
    const char16_t* text = nullptr;
    CMyUnkPtr<CRDataType> value;
};

// Makes a String value holding text (null: the empty text) into record, releasing the value it
// held: 1, or 0 when anything fails (record then unchanged).
int MakeStringTypeValue(SRDStringValue& record, const char16_t* text);

// Makes a Void value holding a copy of handle (CVoidHndlVInt clone) into value. A null handle
// makes a null Void value. Throws std::bad_alloc when memory fails or the handle gives no copy.
void MakeVoidTypeValue(CVoidHndlVInt* handle, CMyUnkPtr<CRDataType>& value);
