#pragma once

// CFieldValueAttrEvaluator: the value source of an attribute read from a field of the element's
// source feature (wrapped in CAttributeEvalStr or CAttributeEvalInt). Each network source names
// its table and the field read when the element runs along the feature and the one read against
// it. Elements of a source without an entry answer the default (not mapped).
//
//   CMyUnkPtr<CFieldValueAttrEvaluator> source =
//       MakeMyUnk<CFieldValueAttrEvaluator>(convertor, u"", 0, valueMap);
//   source->AddSource(table, sourceId, alongField, againstField);

#include "config/CDirConfigNetworkI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CRDataType.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CTableI.h"
#include "route/CPathI.h"

#include <cstdint>

class CFieldValueAttrEvaluator
{
  public:
    // valueMap may be empty (no mapping).
    CFieldValueAttrEvaluator(CMyUnkPtr<CNetworkSourceConvertorI> convertor,
                             const char16_t* defaultText,
                             std::int32_t defaultInt,
                             CMyUnkPtr<CDirValueMapI> valueMap);
    CFieldValueAttrEvaluator(const CFieldValueAttrEvaluator&) = delete;
    CFieldValueAttrEvaluator& operator=(const CFieldValueAttrEvaluator&) = delete;

    void AddSource(const CMyUnkPtr<CTableI>& table,
                   std::uint32_t sourceId,
                   std::uint32_t alongField,
                   std::uint32_t againstField);

    // The value as text, mapped when a map is set; a number field gives its number written as
    // for people. Throws "Not implemented" when the element's source or row cannot be read,
    // dirgen_data_error when the field value cannot be read, "Generic exception" for a value with
    // no text.
    const char16_t* GetString(std::uint32_t i);
    // The value, which must be an integer ("User erro." otherwise), or the default integer.
    std::int32_t GetInt(std::uint32_t i);
    // The same with status 1 when nothing was fetched, else the value's null state.
    std::int32_t GetIntWithStatus(std::uint32_t i, std::uint32_t& status);
    void SetPath(const CMyUnkPtr<CPathI>&) {}
    void Clear() { m_text.Empty(); }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CFieldValueAttrEvaluator() = default;

  private:
    struct SEntry
    {
        CMyUnkPtr<CTableI> table;
        std::uint32_t sourceId = 0;
        std::uint32_t alongField = 0;
        std::uint32_t againstField = 0;
    };

    // The element's typed value: false when its source has no entry.
    bool Fetch(std::uint32_t i, CMyUnkPtr<CRDataType>& value);

    CMyArray<SEntry> m_entries;
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
    CMyString m_defaultText;
    std::int32_t m_defaultInt;
    CMyString m_text;
    std::uint32_t m_hasValueMap;
    CMyUnkPtr<CDirValueMapI> m_valueMap;
};
