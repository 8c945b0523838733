#pragma once

// CRDType2TSTR: writes a value as text into a caller's buffer of n units (the NUL included; cut
// by whole characters, always terminated). Integers in decimal; a text is copied; a Void value
// and a null number give the empty text; a FLOAT64 value cannot be written here and its visit
// throws std::runtime_error("Generic exception"); a generic value gives the empty text when it is
// null and no value otherwise.

#include "core/CRDataType.h"

#include <cstdint>

class CRDType2TSTR final : public CRDataTypeVisitor
{
  public:
    CRDType2TSTR(char16_t* buffer, std::uint32_t n) noexcept : m_buffer(buffer), m_size(n) {}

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
    void Write(const char16_t* text) noexcept;

    std::uint32_t m_hasValue = 0;
    char16_t* m_buffer;
    std::uint32_t m_size;
};
