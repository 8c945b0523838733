/*
 * Answers attribute values for element i by reading a field of the source record behind it. Fetch
 * asks the convertor for the source, object and direction, finds the entry registered by AddSource
 * and reads the field for that direction. The string and integer getters build on Fetch and fall
 * back to their defaults when the source has no entry.
 */
#include "route/CFieldValueAttrEvaluator.h"

#include "core/CRDType2CString.h"
#include "core/CRDataTypeImpl.h"
#include "core/CStringVisitor.h"
#include "core/dirgen_data_error.h"
#include "network/CRecordI.h"

#include <stdexcept>
#include <utility>

// The flag is taken from valueMap before the pointer is moved away. Members are initialized in
// declaration order, so m_hasValueMap has to stay declared ahead of m_valueMap.
CFieldValueAttrEvaluator::CFieldValueAttrEvaluator(CMyUnkPtr<CNetworkSourceConvertorI> convertor,
                                                   const char16_t* defaultText,
                                                   std::int32_t defaultInt,
                                                   CMyUnkPtr<CDirValueMapI> valueMap)
    : m_convertor(std::move(convertor)), m_defaultText(defaultText != nullptr ? defaultText : u""),
      m_defaultInt(defaultInt), m_hasValueMap(valueMap ? 1u : 0u), m_valueMap(std::move(valueMap))
{
}

// Entries are searched in the order added, so a second one for the same sourceId would not be
// reached.
void CFieldValueAttrEvaluator::AddSource(const CMyUnkPtr<CTableI>& table,
                                         std::uint32_t sourceId,
                                         std::uint32_t alongField,
                                         std::uint32_t againstField)
{
    m_entries.Add(SEntry{table, sourceId, alongField, againstField});
}

// False means only that no entry matches the source. For a registered source, a missing table or
// record throws, and so does a field that cannot be read.
bool CFieldValueAttrEvaluator::Fetch(std::uint32_t i, CMyUnkPtr<CRDataType>& value)
{
    std::uint32_t sourceId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t along = 0;
    if (!m_convertor || !m_convertor->GetSource(i, sourceId, objectId, along))
        throw std::runtime_error("Not implemented");
    for (std::int32_t k = 0; k < m_entries.GetSize(); ++k)
    {
        const SEntry& entry = m_entries[k];
        if (entry.sourceId != sourceId)
            continue;
        CMyUnkPtr<CRecordI> record;
        if (!entry.table || !entry.table->GetRecord(objectId, record) || !record)
            throw std::runtime_error("Not implemented");
        if (!record->GetValue(along != 0 ? entry.alongField : entry.againstField, value) || !value)
            throw dirgen_data_error();
        return true;
    }
    return false;
}

// The returned pointer refers to m_text, which the next call overwrites, so callers must copy the
// text if they keep it. The default text is returned as it is, without going through the value
// map.
const char16_t* CFieldValueAttrEvaluator::GetString(std::uint32_t i)
{
    m_text = m_defaultText;
    CMyUnkPtr<CRDataType> value;
    if (!Fetch(i, value))
        return m_text.GetText();
    CMyString text;
    CRDType2CString toText(text);
    value->Accept(&toText);
    if (!toText.HasValue())
    {
        // A number field has no machine text: it is written as for people.
        QHelperVisitors::CStringVisitor forPeople;
        value->Accept(&forPeople);
        if (!forPeople.HasValue())
            throw std::runtime_error("Generic exception");
        text = forPeople.GetText();
    }
    // Stored before the lookup, so a text the map does not know is returned unchanged.
    m_text = text;
    if (m_hasValueMap != 0)
    {
        const char16_t* mapped = nullptr;
        if (m_valueMap->Lookup(text.IsNull() ? u"" : text.GetText(), mapped) != 0 &&
            mapped != nullptr)
            m_text = mapped;
    }
    return m_text.IsNull() ? u"" : m_text.GetText();
}

// Status 1 means there is no real value: either the source is not registered and the default is
// returned, or the field is null. Status 0 means the number was read.
std::int32_t CFieldValueAttrEvaluator::GetIntWithStatus(std::uint32_t i, std::uint32_t& status)
{
    CMyUnkPtr<CRDataType> value;
    if (!Fetch(i, value))
    {
        status = 1;
        return m_defaultInt;
    }
    // The cast below is unchecked, so another type has to be refused first.
    if (value->GetTypeId() != kRDTypeINT32)
        throw std::runtime_error("User erro.");
    status = value->IsNull() != 0 ? 1u : 0u;
    return static_cast<CRINT32Type*>(value.Get())->GetValue();
}

std::int32_t CFieldValueAttrEvaluator::GetInt(std::uint32_t i)
{
    std::uint32_t status = 0;
    return GetIntWithStatus(i, status);
}
