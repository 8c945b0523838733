/*
 * Turns a visited value into text in the target string and records whether there was one. Strings
 * are assigned directly, while generic and integer values are visited a second time by a
 * CRDType2TSTR that writes into a temporary buffer. No exception leaves through Guarded; a failure
 * shows only as a missing value, so check that before using the target.
 */
#include "core/CRDType2CString.h"

#include "core/CMyString.h"
#include "core/CRDType2TSTR.h"

#include <memory>

template <class F> void CRDType2CString::Guarded(F&& visit) noexcept
{
    try
    {
        visit();
    }
    catch (...)
    {
        m_hasValue = 0;
    }
}

namespace
{

// Writes value through a CRDType2TSTR of size units into target: whether it gave a value.
bool WriteThroughBuffer(CRDataType& value, std::uint32_t size, CMyString& target)
{
    // The target is assigned only after the inner visitor reports a value, so a refusal leaves its
    // old text.
    std::unique_ptr<char16_t[]> buffer(new char16_t[size]());
    CRDType2TSTR visitor(buffer.get(), size);
    if (value.Accept(&visitor) == 0 || !visitor.HasValue())
        return false;
    target = buffer.get();
    return true;
}

} // namespace

void CRDType2CString::VisitGeneric(CRGenericType& value)
{
    Guarded([&] {
        m_hasValue = 0;
        if (WriteThroughBuffer(value, value.GetTextLength() + 258, m_target))
            m_hasValue = 1;
    });
}

// A void value counts as a value with empty text.
void CRDType2CString::VisitVoid(CRVoidType&)
{
    Guarded([&] {
        m_target.Empty();
        m_hasValue = 1;
    });
}

void CRDType2CString::VisitString(CRStringType& value)
{
    Guarded([&] {
        const char16_t* text = nullptr;
        value.GetValue(text);
        m_target = text != nullptr ? text : u"";
        m_hasValue = 1;
    });
}

void CRDType2CString::VisitUINT32(CRUINT32Type& value)
{
    Guarded([&] {
        m_hasValue = 0;
        if (WriteThroughBuffer(value, 24, m_target))
            m_hasValue = 1;
    });
}

void CRDType2CString::VisitINT32(CRINT32Type& value)
{
    Guarded([&] {
        m_hasValue = 0;
        if (WriteThroughBuffer(value, 24, m_target))
            m_hasValue = 1;
    });
}

void CRDType2CString::VisitFLOAT64(CRFLOAT64Type&)
{
    m_hasValue = 0;
}
