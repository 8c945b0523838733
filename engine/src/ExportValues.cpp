#include "ExportValues.h"

using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;
using rovadel::host::IRowBuffer;

namespace rovadel::engine::detail
{
HRESULT ReadRowValue(IRowBuffer* row, std::int32_t index, VARIANT* value)
{
    VariantClear(value);
    if (index < 0)
        return S_OK;
    return row->get_Value(index, value);
}

HRESULT ConvertExportValue(const VARIANT& value, VARTYPE type, VariantOwner& converted)
{
    converted.Put();
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return S_FALSE;
    return VariantChangeType(converted.Get(), &value, 0, type);
}

namespace
{
// The converted value of field index of row; S_FALSE for an absent one.
HRESULT ReadConverted(IRowBuffer* row, std::int32_t index, VARTYPE type, VariantOwner& converted)
{
    VariantOwner value;
    const HRESULT hr = ReadRowValue(row, index, value.Get());
    if (FAILED(hr))
        return hr;
    return ConvertExportValue(*value, type, converted);
}
} // namespace

HRESULT ReadDouble(IRowBuffer* row, std::int32_t index, std::optional<double>& out)
{
    out.reset();
    VariantOwner converted;
    const HRESULT hr = ReadConverted(row, index, VT_R8, converted);
    if (hr == S_OK)
        out = converted->dblVal;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ReadInteger(IRowBuffer* row, std::int32_t index, std::optional<std::int32_t>& out)
{
    out.reset();
    VariantOwner converted;
    const HRESULT hr = ReadConverted(row, index, VT_I4, converted);
    if (hr == S_OK)
        out = converted->lVal;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ReadDate(IRowBuffer* row, std::int32_t index, std::optional<DATE>& out)
{
    out.reset();
    VariantOwner converted;
    const HRESULT hr = ReadConverted(row, index, VT_DATE, converted);
    if (hr == S_OK)
        out = converted->date;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ReadText(IRowBuffer* row, std::int32_t index, BstrOwner& out)
{
    out.Put();
    VariantOwner converted;
    const HRESULT hr = ReadConverted(row, index, VT_BSTR, converted);
    if (hr == S_OK)
    {
        // The text moves out of the conversion.
        *out.Put() = converted.Get()->bstrVal;
        converted.Get()->vt = VT_EMPTY;
    }
    return FAILED(hr) ? hr : S_OK;
}
} // namespace rovadel::engine::detail
