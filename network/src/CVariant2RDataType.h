#pragma once

// Converts one host VARIANT into a typed value of a field's type: filled with the VARIANT, the out
// value and the type cache, passed to the field type's Accept, and its result read afterwards.
// Tags that do not fit the field's type convert to nothing (result 0); VT_EMPTY and VT_NULL give
// the type's null value.

#include "CRDataTypeCache.h"
#include "core/CDFieldType.h"
#include "platform/com/Automation.h"

#include <cstdint>

class CVariant2RDataType final : public CDFieldVisitor
{
  public:
    CVariant2RDataType(const VARIANT& variant,
                       CMyUnkPtr<CRDataType>& output,
                       CRDataTypeCache& cache) noexcept
        : m_variant(&variant), m_output(&output), m_cache(&cache)
    {
    }

    std::uint32_t GetVersion() const override { return 1; }
    // Shapes are not converted.
    void VisitShapeF64(CShapeF64Field& field) override;
    // VT_BSTR.
    void VisitString(CStringField& field) override;
    // VT_I4, VT_I2 sign-extended.
    void VisitINT32(CINT32Field& field) override;
    // VT_R8, VT_R4 widened.
    void VisitFLOAT64(CFLOAT64Field& field) override;

    // 1 when a visit produced a value.
    std::uint32_t GetResult() const noexcept { return m_result; }

  private:
    bool IsNullTag() const noexcept;

    const VARIANT* m_variant;
    CMyUnkPtr<CRDataType>* m_output;
    CRDataTypeCache* m_cache;
    std::uint32_t m_result = 0;
};
