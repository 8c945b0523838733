#pragma once

// QHelperVisitors::CStringVisitor: writes a value as text meant for people, numbers in the
// calling thread's locale: FLOAT64 as "%f", INT32 as "%ld", UINT32 as "%lu", a generic value as
// raw / 10^d with d decimals (one when d is 0); a text is copied (none: the empty text); a Void
// value gives no value; a null number gives the empty text. A failure inside a visit is caught
// and gives no value.

#include "core/CMyString.h"
#include "core/CRDataType.h"

#include <cstdint>

namespace QHelperVisitors
{

class CStringVisitor final : public CRDataTypeVisitor
{
  public:
    CStringVisitor() = default;

    bool HasValue() const noexcept
    {
        return m_hasValue != 0;
    }
    // The text written by the last visit that wrote one.
    const CMyString& GetText() const noexcept
    {
        return m_text;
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

    CMyString m_text;
    std::uint32_t m_hasValue = 0;
};

} // namespace QHelperVisitors
