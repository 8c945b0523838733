/*
 * Formats a visited value into m_text through CMyString::Format, so numbers follow the thread's
 * locale. Guarded sets the value mark after a visit succeeds and clears it when one throws, so
 * m_text counts only while that mark is set. Null numbers give empty text and count as a value.
 */
#include "core/CStringVisitor.h"

#include <cmath>

namespace QHelperVisitors
{

template <class F> void CStringVisitor::Guarded(F&& visit) noexcept
{
    try
    {
        visit();
        m_hasValue = 1;
    }
    catch (...)
    {
        m_hasValue = 0;
    }
}

void CStringVisitor::VisitGeneric(CRGenericType& value)
{
    Guarded([&] {
        if (value.IsNull() != 0)
        {
            m_text.Empty();
            return;
        }
        const std::uint32_t decimals = value.GetDecimals();
        const double number =
            static_cast<double>(value.GetRawValue()) / std::pow(10.0, static_cast<double>(decimals));
        // The raw number is scaled by its decimals: 12345 with 2 gives 123.45. With 0 decimals one
        // is still printed, so 7 becomes 7.0.
        m_text.Format(u"%.*f", static_cast<int>(decimals == 0 ? 1 : decimals), number);
    });
}

void CStringVisitor::VisitVoid(CRVoidType&)
{
    // Unlike in CRDType2CString, a void value gives no value here, and m_text keeps its old text.
    m_hasValue = 0;
}

void CStringVisitor::VisitString(CRStringType& value)
{
    Guarded([&] {
        const char16_t* text = nullptr;
        value.GetValue(text);
        m_text = text != nullptr ? text : u"";
    });
}

void CStringVisitor::VisitUINT32(CRUINT32Type& value)
{
    Guarded([&] {
        if (value.IsNull() != 0)
            m_text.Empty();
        else
            m_text.Format(u"%lu", value.GetValue());
    });
}

void CStringVisitor::VisitINT32(CRINT32Type& value)
{
    Guarded([&] {
        if (value.IsNull() != 0)
            m_text.Empty();
        else
            m_text.Format(u"%ld", value.GetValue());
    });
}

void CStringVisitor::VisitFLOAT64(CRFLOAT64Type& value)
{
    Guarded([&] {
        if (value.IsNull() != 0)
            m_text.Empty();
        else
            m_text.Format(u"%f", value.GetValue());
    });
}

} // namespace QHelperVisitors
