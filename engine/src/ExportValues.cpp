/*
 * Turns the values of table rows into typed results in two steps: a read by field index, then a
 * conversion of the VARIANT. Absence travels through both, as VT_EMPTY from the read and S_FALSE
 * from the conversion, and comes out as an empty result with S_OK, so a failure code means a real
 * failure. The typed readers share two templates that differ only in the conversion passed in,
 * while text has its own path because its string changes owner.
 */
#include "ExportValues.h"

using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;
using rovadel::host::IFeatureClass;
using rovadel::host::IRowBuffer;

namespace rovadel::engine::detail
{
std::int32_t FieldIndexOf(IFeatureClass* features, std::u16string_view name)
{
    // Only S_OK counts as found. A failed lookup and a missing field both give -1, which
    // ReadRowValue later takes as an absent value.
    std::int32_t index = -1;
    if (features == nullptr || features->FindField(BstrOwner(name), &index) != S_OK)
        return -1;
    return index < 0 ? -1 : index;
}

std::u16string PrefixedName(std::u16string_view prefix, const char16_t* name)
{
    std::u16string text(prefix);
    if (name != nullptr)
        text += name;
    return text;
}

HRESULT ReadRowValue(IRowBuffer* row, std::int32_t index, VARIANT* value)
{
    // Clearing comes first, so value must already be an initialized VARIANT. With a negative index
    // the row is not touched and the value stays VT_EMPTY.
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
// value converted to type, its member taken by take into out (left empty for an absent value).
template <class T, class Take>
HRESULT ConvertInto(const VARIANT& value, VARTYPE type, Take take, std::optional<T>& out)
{
    out.reset();
    VariantOwner converted;
    const HRESULT hr = ConvertExportValue(value, type, converted);
    // S_FALSE, the answer for an absent value, takes nothing and becomes S_OK below. A VT_NULL
    // thus gives S_OK with out empty, while a VT_I2 of 7 asked for as VT_R8 gives 7.0.
    if (hr == S_OK)
        out = take(*converted.Get());
    return FAILED(hr) ? hr : S_OK;
}

// The value of field index of row converted by convert.
template <class T, class Convert>
HRESULT ReadInto(IRowBuffer* row, std::int32_t index, Convert convert, std::optional<T>& out)
{
    out.reset();
    VariantOwner value;
    const HRESULT hr = ReadRowValue(row, index, value.Get());
    if (FAILED(hr))
        return hr;
    return convert(*value.Get(), out);
}

HRESULT ConvertInteger(const VARIANT& value, std::optional<std::int32_t>& out)
{
    // VT_I4 puts the result in lVal, so the two must change together. A double of 3000000000 is
    // above 2147483647 and is answered with DISP_E_OVERFLOW, leaving out empty.
    return ConvertInto(
        value, VT_I4, [](const VARIANT& v) { return v.lVal; }, out);
}
} // namespace

HRESULT ConvertDouble(const VARIANT& value, std::optional<double>& out)
{
    return ConvertInto(
        value, VT_R8, [](const VARIANT& v) { return v.dblVal; }, out);
}

HRESULT ConvertDate(const VARIANT& value, std::optional<DATE>& out)
{
    return ConvertInto(
        value, VT_DATE, [](const VARIANT& v) { return v.date; }, out);
}

HRESULT ReadDouble(IRowBuffer* row, std::int32_t index, std::optional<double>& out)
{
    return ReadInto(row, index, ConvertDouble, out);
}

HRESULT ReadInteger(IRowBuffer* row, std::int32_t index, std::optional<std::int32_t>& out)
{
    return ReadInto(row, index, ConvertInteger, out);
}

HRESULT ReadDate(IRowBuffer* row, std::int32_t index, std::optional<DATE>& out)
{
    return ReadInto(row, index, ConvertDate, out);
}

HRESULT ReadText(IRowBuffer* row, std::int32_t index, BstrOwner& out)
{
    out.Put();
    VariantOwner value;
    HRESULT hr = ReadRowValue(row, index, value.Get());
    if (FAILED(hr))
        return hr;
    VariantOwner converted;
    hr = ConvertExportValue(*value.Get(), VT_BSTR, converted);
    if (hr == S_OK)
    {
        // The text moves out of the conversion.
        *out.Put() = converted.Get()->bstrVal;
        // Marking the variant empty makes it give up the string without freeing it. Otherwise
        // converted and out would both own the same BSTR and it would be freed twice.
        converted.Get()->vt = VT_EMPTY;
    }
    return FAILED(hr) ? hr : S_OK;
}
} // namespace rovadel::engine::detail
