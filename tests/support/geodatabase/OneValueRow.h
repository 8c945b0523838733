#pragma once

// A row buffer that answers one value (a copy of the one given) at every field index, or a chosen
// failure, and the numeric values to give it: for the tests of the readers of row values.

#include "host/ComObject.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/Automation.h"

#include <cstdint>

namespace rovadel::test
{
// A value of a numeric type (VT_I2, VT_I4, VT_R4, VT_BOOL; VT_R8, VT_DATE and the rest take the
// double) holding number; VT_EMPTY and VT_NULL hold nothing.
inline VARIANT NumericValue(VARTYPE vt, double number)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt)
    {
    case VT_I2:
        v.iVal = static_cast<std::int16_t>(number);
        break;
    case VT_I4:
        v.lVal = static_cast<std::int32_t>(number);
        break;
    case VT_R4:
        v.fltVal = static_cast<float>(number);
        break;
    case VT_BOOL:
        v.boolVal = static_cast<VARIANT_BOOL>(number);
        break;
    case VT_EMPTY:
    case VT_NULL:
        break;
    default:
        v.dblVal = number;
        break;
    }
    return v;
}

class OneValueRow final : public host::ComObject<host::IRowBuffer>
{
  public:
    explicit OneValueRow(const VARIANT& value, HRESULT answer = S_OK) : m_answer(answer)
    {
        VariantInit(&m_value);
        VariantCopy(&m_value, &value);
    }
    ~OneValueRow() override { VariantClear(&m_value); }
    HRESULT get_Value(std::int32_t, VARIANT* value) override
    {
        if (FAILED(m_answer))
            return m_answer;
        return VariantCopy(value, &m_value);
    }
    HRESULT put_Value(std::int32_t, VARIANT) override { return E_NOTIMPL; }
    HRESULT get_Fields(host::IFields**) override { return E_NOTIMPL; }

  private:
    VARIANT m_value;
    HRESULT m_answer;
};
} // namespace rovadel::test
