#pragma once

// CLngTokenLookupTable: @name(key): the key's text looked up in a lookup mapping of the language;
// the value found (or the default) is a language expression of its own, compiled when the table
// is built. The output is literal text to the parent.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

class CDirConfigMapI;
class CLngTokenFactoryI;

class CLngTokenLookupTable : public CLngTokenI
{
  public:
    // Compiles every value of mapping, and its default when it has one, through factory (used
    // only while building). A value that does not compile throws std::runtime_error "Generic
    // exception". emptyKey set: a key without pieces gives the empty result.
    CLngTokenLookupTable(CMyUnkPtr<CDirConfigMapI> mapping,
                         CMyUnkPtr<CLngTokenI> key,
                         CMyUnkPtr<CLngTokenResultCache> cache,
                         CLngTokenFactoryI* factory,
                         std::uint32_t emptyKey);
    ~CLngTokenLookupTable() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenI> m_key;
    CMyUnkPtr<CDirConfigMapI> m_mapping;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
    std::uint32_t m_emptyKey;
    CMyArray<CMyUnkPtr<CLngTokenI>> m_values;
    CMyUnkPtr<CLngTokenI> m_default;
};
