/*
 * Turns a host VARIANT into a typed value from the cache: the field type calls the matching visit,
 * which takes only the tags it knows and sets the result to 1 for a null or to the cache's own
 * answer.
 */
#include "CVariant2RDataType.h"

bool CVariant2RDataType::IsNullTag() const noexcept
{
    return m_variant->vt == VT_EMPTY || m_variant->vt == VT_NULL;
}

// Shapes are not read as values; the result and the output stay untouched.
void CVariant2RDataType::VisitShapeF64(CShapeF64Field&) {}

void CVariant2RDataType::VisitString(CStringField&)
{
    if (IsNullTag())
    {
        m_cache->GetNullString(*m_output);
        m_result = 1;
    }
    else if (m_variant->vt == VT_BSTR)
        m_result = static_cast<std::uint32_t>(m_cache->MakeString(m_variant->bstrVal, *m_output));
}

// VT_I4 and VT_I2 both end as 32 bits; another tag leaves the result untouched.
void CVariant2RDataType::VisitINT32(CINT32Field&)
{
    if (IsNullTag())
    {
        m_cache->GetNullInt32(*m_output);
        m_result = 1;
    }
    else if (m_variant->vt == VT_I4)
        m_result = static_cast<std::uint32_t>(m_cache->MakeInt32(m_variant->lVal, *m_output));
    else if (m_variant->vt == VT_I2)
        m_result = static_cast<std::uint32_t>(m_cache->MakeInt32(m_variant->iVal, *m_output));
}

void CVariant2RDataType::VisitFLOAT64(CFLOAT64Field&)
{
    if (IsNullTag())
    {
        m_cache->GetNullFloat64(*m_output);
        m_result = 1;
    }
    else if (m_variant->vt == VT_R8)
        m_result = static_cast<std::uint32_t>(m_cache->MakeFloat64(m_variant->dblVal, *m_output));
    else if (m_variant->vt == VT_R4)
        m_result = static_cast<std::uint32_t>(
            m_cache->MakeFloat64(static_cast<double>(m_variant->fltVal), *m_output));
}
