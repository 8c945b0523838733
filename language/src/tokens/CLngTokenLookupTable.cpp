/*
 * Building the token compiles each value of a lookup mapping into a token stored at that value's
 * index; generating turns the key token's pieces into one string, looks the string up and runs the
 * token at the index found. With no match the default token answers, and without a default the key
 * itself does. The mapping stays held after the build because its FindKey still supplies the
 * indices into m_values.
 */
#include "tokens/CLngTokenLookupTable.h"

#include "config/CDirConfigResourceI.h"
#include "core/CMyUnkWrap.h"
#include "language/CLngStringIm.h"
#include "language/CLngTokenFactoryI.h"

#include <stdexcept>
#include <utility>

namespace
{

// The first value that ParseToken refuses ends the construction of the whole table.
void CompileValue(CLngTokenFactoryI& factory, const char16_t* text, CMyUnkPtr<CLngTokenI>& token)
{
    if (!factory.ParseToken(text, token))
        throw std::runtime_error("Generic exception");
}

} // namespace

CLngTokenLookupTable::CLngTokenLookupTable(CMyUnkPtr<CDirConfigMapI> mapping,
                                           CMyUnkPtr<CLngTokenI> key,
                                           CMyUnkPtr<CLngTokenResultCache> cache,
                                           CLngTokenFactoryI* factory,
                                           std::uint32_t emptyKey)
    : m_key(std::move(key)), m_mapping(std::move(mapping)), m_cache(std::move(cache)),
      m_emptyKey(emptyKey)
{
    const std::uint32_t count = m_mapping->GetCount();
    m_values.SetSize(static_cast<std::int32_t>(count));
    for (std::uint32_t i = 0; i < count; ++i)
        CompileValue(*factory, m_mapping->GetValue(static_cast<std::int32_t>(i)),
                     m_values[static_cast<std::int32_t>(i)]);
    // A mapping without a default leaves m_default null, and Generate then falls back to the key.
    const char16_t* value = nullptr;
    if (m_mapping->GetDefaultValue(value) != 0)
        CompileValue(*factory, value, m_default);
}

CLngTokenLookupTable::~CLngTokenLookupTable() = default;

void CLngTokenLookupTable::Generate(const CLngGenerationContext* context,
                                    CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CLngTokenResultI> key;
    m_key->Generate(context, key);
    const std::uint32_t n = key->GetCount();
    if (n == 0)
    {
        // The two answers differ in their flag as well: the shared empty result is variable, while
        // the key passed on here comes out as constant.
        if (m_emptyKey != 0)
            m_cache->GetEmptyResult(result);
        else
            MakeConstantResult(key, result);
        return;
    }

    // The key's text: its one piece, or all of them joined.
    CMyUnkPtr<CLngTokenTextI> piece;
    // keyText points into piece or joined, so both are declared out here to keep the text alive
    // until FindKey has run.
    CMyUnkPtr<CLngStringI> joined;
    const char16_t* keyText = nullptr;
    if (n == 1)
    {
        key->GetItem(0, piece);
        keyText = piece->GetText();
    }
    else
    {
        joined = MakeMyUnk<CLngStringIm>(key);
        keyText = joined->GetText();
    }

    CMyUnkPtr<CLngTokenResultI> chosen;
    // An index outside m_values, which was sized from the mapping's count at build time, counts as
    // not found and goes on to the default.
    std::uint32_t index = 0;
    if (m_mapping->FindKey(keyText, index) != 0 &&
        index < static_cast<std::uint32_t>(m_values.GetSize()))
        m_values[static_cast<std::int32_t>(index)]->Generate(context, chosen);
    else if (m_default)
        m_default->Generate(context, chosen);
    else
        chosen = key;
    MakeConstantResult(chosen, result);
}
