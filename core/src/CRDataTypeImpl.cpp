/*
 * Implements the string and void value types and the functions that build them. Each builder
 * finishes its value object first and hands it to the caller last, so a failure leaves the
 * caller's record or pointer as it was.
 */
#include "core/CRDataTypeImpl.h"

#include "core/CMyUnkWrap.h"
#include "core/CVoidHndlVImp.h"
#include "core/Ensure.h"

#include <exception>
#include <new>

int CStringTypeImpl::GetValue(const char16_t*& text) const
{
    // Text is set even for a null value; the result tells the two apart. The pointer goes into
    // m_value and must not be used after the next SetValue.
    text = m_value.GetText();
    return m_null != 0 ? 0 : 1;
}

// Null text is stored as empty text, and the value then no longer counts as null.
int CStringTypeImpl::SetValue(const char16_t* text) noexcept
{
    try
    {
        m_value = text != nullptr ? text : u"";
    }
    catch (...)
    {
        return 0;
    }
    m_null = 0;
    return 1;
}

CVoidTypeImpl::CVoidTypeImpl() = default;

CVoidTypeImpl::~CVoidTypeImpl() = default;

int CVoidTypeImpl::IsNull() const
{
    return m_handle.IsEmpty() ? 1 : 0;
}

int CVoidTypeImpl::GetValue(CVoidHndlVInt*& handle) const
{
    handle = m_handle.Get();
    return handle != nullptr ? 1 : 0;
}

void CVoidTypeImpl::SetHandle(const CMyUnkPtr<CVoidHndlVInt>& handle) noexcept
{
    m_handle = handle;
}

int MakeStringTypeValue(SRDStringValue& record, const char16_t* text)
{
    try
    {
        CMyUnkPtr<CStringTypeImpl> value = MakeMyUnk<CStringTypeImpl>();
        if (value->SetValue(text) == 0)
            throw std::bad_alloc();
        const char16_t* stored = nullptr;
        EnsureImplemented(value->GetValue(stored) != 0);
        record.value = CMyUnkPtr<CRDataType>(std::move(value));
        // Points into the object that record.value now holds, so it is good only while that value
        // is kept.
        record.text = stored;
        return 1;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

void MakeVoidTypeValue(CVoidHndlVInt* handle, CMyUnkPtr<CRDataType>& value)
{
    CMyUnkPtr<CVoidTypeImpl> made = MakeMyUnk<CVoidTypeImpl>();
    if (handle != nullptr)
    {
        CMyUnkPtr<CVoidHndlVInt> copy;
        // The value holds a clone, not the caller's handle. A clone that reports success but is
        // empty counts as a failure too.
        if (handle->Clone(copy) == 0 || copy.IsEmpty())
            throw std::bad_alloc();
        made->SetHandle(copy);
    }
    value = CMyUnkPtr<CRDataType>(std::move(made));
}
