#pragma once

// CSimpleNamesListReader: the names list reader over one source table (see CLLNamesListReaderI).
// Create it with MakeMyUnk<CSimpleNamesListReader>() and Init it.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "names/CRefCountCache.h"
#include "names/CRoadNameStaticImpl.h"
#include "route/CLLNamesListReaderI.h"
#include "route/CNameGenI.h"

#include <cstdint>

class CTableI;
class CRecordI;
class CNamesCache;

// The longest component value kept, in UTF-16 units; a longer one is cut at a whole character.
inline constexpr std::uint32_t kNameValueUnits = 1024;

class CSimpleNamesListReader : public CLLNamesListReaderI
{
  public:
    CSimpleNamesListReader();
    ~CSimpleNamesListReader() override;

    // Binds every component of every field of the generator to its field in the table; a
    // component without field name, or whose field name is "null" in any case, stays unbound. A
    // field the table lacks throws std::runtime_error "User erro.".
    void Init(const CMyUnkPtr<CTableI>& table,
              const CMyUnkPtr<CNameGenI>& generator,
              const CMyUnkPtr<CNamesCache>& texts);

    bool Fetch(std::uint32_t objectId) override;
    void Release() override;
    std::uint32_t GetEntryCount() override;
    bool Read(std::int32_t field, CMyUnkPtr<CRoadNameI>& name) override;
    void ClearCache() override;

    // The number of road names the pool holds.
    std::uint32_t GetPooledCount() const noexcept { return m_pool.GetCount(); }

  private:
    struct SComponentRecord
    {
        std::uint32_t fieldIndex = kNoNameField;
        std::uint32_t key = 0;
        CMyUnkPtr<CNameValueMapI> valueMap;
    };

    // A free pooled road name, or a new one that joins the pool while it has room.
    CMyUnkPtr<CRoadNameStaticImpl> TakeRoadName();

    // The bound components of each field, in component order.
    CMyArray<CMyArray<SComponentRecord>> m_bindings;
    CMyUnkPtr<CTableI> m_table;
    CMyUnkPtr<CNameGenI> m_generator;
    CMyUnkPtr<CRecordI> m_row;
    CRefCountCache<CRoadNameStaticImpl> m_pool;
    CMyUnkPtr<CNamesCache> m_texts;
    // The keys of the base name (CRoadNameStaticImpl::BaseNameKeys of the generator).
    std::uint32_t m_baseKeys = 0;
};

// Trims value of leading and trailing white space (ICU u_isspace or u_isWhitespace) except the
// separators U+001C to U+001F, after cutting it at a whole character to kNameValueUnits units.
// Answers the trimmed text: a view into value when it fits in kNameValueUnits units, else into
// buffer, which then holds the cut copy and the NUL.
std::u16string_view TrimNameValue(const char16_t* value, char16_t (&buffer)[kNameValueUnits + 1]);
