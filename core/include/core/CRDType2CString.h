#pragma once

// CRDType2CString: writes a value as text into a CMyString. Integers in decimal (locale-free); a
// text is copied (a null one gives the empty text); a Void value gives the empty text; a FLOAT64
// value gives no value; a generic value is written as CRDType2TSTR writes it. A failure inside a
// visit is caught and gives no value.

#include "core/CRDataType.h"

#include <cstdint>

class CMyString;

class CRDType2CString final : public CRDataTypeVisitor
{
  public:
    explicit CRDType2CString(CMyString& target) noexcept : m_target(target) {}

    // Whether a visit wrote a value.
    bool HasValue() const noexcept
    {
        return m_hasValue != 0;
    }

    std::uint32_t GetVersion() const override
    {
        return 1;
    }
    void VisitGeneric(CRGenericType& value) override;
    void VisitVoid(CRVoidType& value) override;
    void VisitString(CRStringType& value) override;
    void VisitUINT32(CRUINT32Type& value) override;
    void VisitINT32(CRINT32Type& value) override;
    void VisitFLOAT64(CRFLOAT64Type& value) override;

  private:
    template <class F> void Guarded(F&& visit) noexcept;

    std::uint32_t m_hasValue = 0;
    CMyString& m_target;
};
