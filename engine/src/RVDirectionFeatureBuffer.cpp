/*
 * Collects the values of one output row, writes them to a host feature buffer, and switches a
 * feature class in and out of load-only mode. The setters fill m_values by value number; Write
 * sends the shape first and then the values in m_order, and what it has written is reset for the
 * next row. To save calls, Write remembers which fields of the same buffer already hold null, so
 * nothing else may change those fields between two writes.
 */
#include "engine/RVDirectionFeatureBuffer.h"

#include "platform/com/AutomationOwners.h"
#include "platform/com/ErrorInfo.h"

#include <cassert>

using rovadel::host::IClassLoad;
using rovadel::host::IFeatureBuffer;
using rovadel::host::IFeatureClass;
using rovadel::host::ILoadPreparation;
using rovadel::host::IRowBuffer;

namespace
{
void MakeNull(VARIANT& value) noexcept
{
    VariantClear(&value);
    value.vt = VT_NULL;
}
} // namespace

RVDirectionFeatureBuffer::RVDirectionFeatureBuffer(const RVDirectionClass& schema,
                                                   std::span<const std::uint8_t> fieldOfValue,
                                                   std::span<const std::uint8_t> writeOrder)
    : m_order(writeOrder)
{
    const auto descriptors = schema.Descriptors();
    m_fields.reserve(fieldOfValue.size());
    for (const std::uint8_t d : fieldOfValue)
    {
        assert(d < descriptors.size());
        // Value i is bound to descriptor fieldOfValue[i] by pointer, so an index found later by
        // Locate or AddDefinition is seen by Write.
        m_fields.push_back(descriptors[d]);
    }
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    m_values.assign(fieldOfValue.size(), null);
}

RVDirectionFeatureBuffer::~RVDirectionFeatureBuffer()
{
    for (VARIANT& v : m_values)
        VariantClear(&v);
}

HRESULT RVDirectionFeatureBuffer::Write(IFeatureBuffer* buffer)
{
    if (buffer == nullptr)
        return E_POINTER;
    HRESULT hr = buffer->putref_Shape(m_shape.Get());
    if (FAILED(hr))
        return hr;
    m_shape.Reset();
    if (m_written.Get() != buffer)
    {
        m_written = buffer;
        m_nullWritten.assign(m_values.size(), false);
    }
    for (const std::uint8_t i : m_order)
    {
        // Read before the write, because WriteFieldValue turns the value into null. If row 1 sets
        // a text and rows 2 and 3 do not, row 2 writes the null and sets the flag, and row 3 skips
        // the field.
        const bool null = m_values[i].vt == VT_NULL;
        if (null && m_nullWritten[i])
            continue;
        if (FAILED(hr = WriteFieldValue(buffer, *m_fields[i], m_values[i])))
        {
            m_written.Reset(); // what the buffer holds is not known now
            return hr;
        }
        m_nullWritten[i] = null;
    }
    return S_OK;
}

void RVDirectionFeatureBuffer::SetInteger(std::size_t i, std::int32_t value) noexcept
{
    VARIANT& v = m_values[i];
    VariantClear(&v);
    v.vt = VT_I4;
    v.lVal = value;
}

void RVDirectionFeatureBuffer::SetDouble(std::size_t i, double value) noexcept
{
    VARIANT& v = m_values[i];
    VariantClear(&v);
    v.vt = VT_R8;
    v.dblVal = value;
}

void RVDirectionFeatureBuffer::SetText(std::size_t i, std::u16string_view text)
{
    VARIANT& v = m_values[i];
    // The old value is released first and vt is set last, so if NewBstr throws, the value is a
    // plain null and not a string type with a stale pointer.
    MakeNull(v);
    v.bstrVal = rovadel::com::NewBstr(text);
    v.vt = VT_BSTR;
}

void RVDirectionFeatureBuffer::SetNull(std::size_t i) noexcept { MakeNull(m_values[i]); }

HRESULT WriteFieldValue(IRowBuffer* buffer, const RVDirectionClassField& field, VARIANT& value)
{
    if (field.Index() <= 0)
        return S_OK;
    // The buffer copies what it keeps; the value is the caller's to clear.
    const HRESULT hr = buffer->put_Value(field.Index(), value);
    MakeNull(value);
    return hr;
}

// A null class, or one without IClassLoad, gives S_OK and an empty holder, which EndClassLoad then
// takes as nothing to do.
HRESULT BeginClassLoad(ComPtr<IClassLoad>& holder, IFeatureClass* featureClass)
{
    holder.Reset();
    if (featureClass == nullptr)
        return S_OK;
    if (FAILED(ComPtr<IFeatureClass>(featureClass).As(holder)) || !holder)
    {
        holder.Reset();
        return S_OK;
    }
    ComPtr<ILoadPreparation> preparation;
    if (SUCCEEDED(holder.As(preparation)) && preparation)
    {
        const rovadel::com::BstrOwner empty(u"");
        preparation->PrepareLoad(empty, 0, 0);
    }
    return holder->put_LoadOnlyMode(VARIANT_TRUE);
}

HRESULT EndClassLoad(ComPtr<IClassLoad>& holder)
{
    if (!holder)
        return S_OK;
    // GetErrorInfo takes the pending error object off the thread, and the mode call may set
    // another. Putting the saved one back keeps the description of an earlier failure for the
    // caller.
    ComPtr<IErrorInfo> saved;
    GetErrorInfo(0, saved.Put());
    const HRESULT hr = holder->put_LoadOnlyMode(VARIANT_FALSE);
    if (saved)
        SetErrorInfo(0, saved.Get());
    holder.Reset();
    return hr;
}
