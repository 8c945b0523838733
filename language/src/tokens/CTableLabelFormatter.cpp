/*
 * Turns an object id into a token result: the record is fetched from the table, and a visitor
 * writes the chosen field's value into a string that becomes the result.
 */
#include "tokens/CTableLabelFormatter.h"

#include "core/CMyString.h"
#include "core/CRDType2CString.h"
#include "core/Ensure.h"
#include "network/CTableI.h"

#include <stdexcept>
#include <utility>

CTableLabelFormatter::CTableLabelFormatter(CMyUnkPtr<CTableI> table,
                                           std::uint32_t field,
                                           CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_table(std::move(table)), m_field(field), m_cache(std::move(cache))
{
}

CTableLabelFormatter::~CTableLabelFormatter() = default;

void CTableLabelFormatter::Convert(std::uint32_t objectId, CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CRecordI> record;
    Ensure(m_table && m_table->GetRecord(objectId, record) && record);
    CMyUnkPtr<CRDataType> value;
    if (!record->GetValue(m_field, value) || !value)
        throw std::runtime_error("User erro.");
    CMyString text;
    CRDType2CString visitor(text);
    value->Accept(&visitor);
    // No value and an empty text are different cases: the first throws, the second goes on to the
    // empty result below.
    if (!visitor.HasValue())
        throw std::runtime_error("User erro.");
    if (text.IsEmpty())
        m_cache->GetEmptyResult(result);
    else
        MakeTextTokenResult(text.GetText(), result);
}
