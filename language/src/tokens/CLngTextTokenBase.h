#pragma once

// CLngTextTokenBase: the base of every token that emits at most one text. Generate turns the text
// the derived token supplies into data text, or the shared empty result when there is none.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTokenResultCache.h"

class CLngTextTokenBase : public CLngTokenI
{
  public:
    void Generate(const CLngGenerationContext* context, CMyUnkPtr<CLngTokenResultI>& result) final;

    // The token's text for the context; false (or an empty text) when it has none. The text
    // needs to stay valid only until Generate has copied it. It reads and changes nothing else:
    // the same context gives the same text for as long as one text is generated.
    virtual bool GetText(const CLngGenerationContext* context, const char16_t*& text) = 0;

  protected:
    explicit CLngTextTokenBase(CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CLngTextTokenBase() override;

    CLngTokenResultCache& Cache() noexcept { return *m_cache; }

  private:
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
