#pragma once

// CLngTokenResultCache: the shared empty result of one token factory, and the helpers every token
// uses to emit text.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"

class CMyUnknownI;

class CLngTokenResultCache
{
  public:
    CLngTokenResultCache() = default;
    CLngTokenResultCache(const CLngTokenResultCache&) = delete;
    CLngTokenResultCache& operator=(const CLngTokenResultCache&) = delete;
    virtual ~CLngTokenResultCache();

    // The shared empty result (no piece, variable), made at the first call; the same object ever
    // after.
    void GetEmptyResult(CMyUnkPtr<CLngTokenResultI>& result);
    // in as a variable result: a variable one unchanged, one without pieces as the shared empty
    // result, any other wrapped with the flag set. out may be in.
    void MakeVariableResult(const CMyUnkPtr<CLngTokenResultI>& in,
                            CMyUnkPtr<CLngTokenResultI>& out);
    // Drops the shared empty result; the next GetEmptyResult makes a new one.
    void Reset() noexcept { m_empty.Release(); }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyUnkPtr<CLngTokenResultI> m_empty;
};

// Data text: a copy of text as the one piece of a new variable result.
void MakeTextTokenResult(const char16_t* text, CMyUnkPtr<CLngTokenResultI>& result);
// in as literal text: a non-variable result unchanged, any other wrapped with the flag clear.
// out may be in.
void MakeConstantResult(const CMyUnkPtr<CLngTokenResultI>& in, CMyUnkPtr<CLngTokenResultI>& out);
