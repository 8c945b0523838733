#pragma once

// CTableLabelFormatter: the text of one field of a table's record, as a token result.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

class CMyUnknownI;
class CTableI;

class CTableLabelFormatter
{
  public:
    CTableLabelFormatter(CMyUnkPtr<CTableI> table,
                         std::uint32_t field,
                         CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    CTableLabelFormatter(const CTableLabelFormatter&) = delete;
    CTableLabelFormatter& operator=(const CTableLabelFormatter&) = delete;
    virtual ~CTableLabelFormatter();

    // The field's value of the record with object id, written as text: data text, or the empty
    // result for an empty text. Throws std::runtime_error "Generic exception" when the record
    // cannot be had, "User erro." when its value cannot be read or gives no text.
    void Convert(std::uint32_t objectId, CMyUnkPtr<CLngTokenResultI>& result);

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyUnkPtr<CTableI> m_table;
    std::uint32_t m_field;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
