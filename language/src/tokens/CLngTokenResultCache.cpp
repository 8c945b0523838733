#include "tokens/CLngTokenResultCache.h"

#include "core/CMyUnkWrap.h"
#include "tokens/CLngTokenResults.h"

CLngTokenResultCache::~CLngTokenResultCache() = default;

void CLngTokenResultCache::GetEmptyResult(CMyUnkPtr<CLngTokenResultI>& result)
{
    if (!m_empty)
        m_empty = MakeMyUnk<CLngTokenResultSimple>(CMyUnkPtr<CLngTokenTextI>(), 1u);
    result = m_empty;
}

void CLngTokenResultCache::MakeVariableResult(const CMyUnkPtr<CLngTokenResultI>& in,
                                              CMyUnkPtr<CLngTokenResultI>& out)
{
    if (in->IsVariable() == 1)
        out.Assign(in);
    else if (in->GetCount() == 0)
        GetEmptyResult(out);
    else
        out = MakeMyUnk<CLngTokenResultWrap>(1u, in);
}

void MakeTextTokenResult(const char16_t* text, CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CLngTokenTextI> piece = MakeMyUnk<CLngTokenTextIm>(text);
    result = MakeMyUnk<CLngTokenResultSimple>(std::move(piece), 1u);
}

void MakeConstantResult(const CMyUnkPtr<CLngTokenResultI>& in, CMyUnkPtr<CLngTokenResultI>& out)
{
    if (in->IsVariable() == 0)
        out.Assign(in);
    else
        out = MakeMyUnk<CLngTokenResultWrap>(0u, in);
}
