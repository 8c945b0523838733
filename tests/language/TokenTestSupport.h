#pragma once

// Builders of hand-made token trees and results for the token and string tests.

#include "core/CMyUnkWrap.h"
#include "language/CLngGenerationContext.h"
#include "language/CLngTokenI.h"
#include "platform/win/Crt.h"
#include "tokens/CLngStructuralTokens.h"
#include "tokens/CLngTextTokenBase.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenResultCache.h"
#include "tokens/CLngTokenResults.h"

#include <initializer_list>
#include <string>

namespace token_test
{

using TokenPtr = CMyUnkPtr<CLngTokenI>;
using ResultPtr = CMyUnkPtr<CLngTokenResultI>;

// A result of the given pieces with the given flag.
inline ResultPtr Pieces(std::initializer_list<const char16_t*> texts, std::uint32_t variable)
{
    CMyUnkPtr<CLngTokenTextColl> coll = MakeMyUnk<CLngTokenTextColl>();
    for (const char16_t* text : texts)
        coll->Add(MakeMyUnk<CLngTokenTextIm>(text));
    return MakeMyUnk<CLngTokenResultIm>(variable, coll);
}

// Literal text, as the factory builds it.
inline TokenPtr Literal(const char16_t* text)
{
    return MakeMyUnk<CLngTokenConstant>(
        MakeMyUnk<CLngTokenResultSimple>(MakeMyUnk<CLngTokenTextIm>(text), 0u));
}

inline CMyUnkPtr<CLngTokenColl> Coll(std::initializer_list<TokenPtr> tokens)
{
    CMyUnkPtr<CLngTokenColl> coll = MakeMyUnk<CLngTokenColl>();
    for (const TokenPtr& token : tokens)
        coll->Add(token);
    return coll;
}

inline TokenPtr Sequence(std::initializer_list<TokenPtr> children, std::uint32_t variable)
{
    return MakeMyUnk<CLngTokenSequence>(Coll(children), variable);
}

// A data token: its text, or nothing for an empty text; counts its generations.
class CStubDataToken : public CLngTextTokenBase
{
  public:
    CStubDataToken(CMyUnkPtr<CLngTokenResultCache> cache, const char16_t* text)
        : CLngTextTokenBase(std::move(cache)), m_text(text)
    {
    }
    bool GetText(const CLngGenerationContext*, const char16_t*& text) override
    {
        ++generated;
        text = m_text.c_str();
        return true;
    }
    int generated = 0;

  private:
    std::u16string m_text;
};

inline CMyUnkPtr<CStubDataToken> Data(const CMyUnkPtr<CLngTokenResultCache>& cache,
                                      const char16_t* text)
{
    return MakeMyUnk<CStubDataToken>(cache, text);
}

// The pieces of a result joined, as UTF-8.
inline std::string Joined(const ResultPtr& result)
{
    std::u16string out;
    CMyUnkPtr<CLngTokenTextI> piece;
    for (std::uint32_t i = 0; i < result->GetCount(); ++i)
    {
        result->GetItem(i, piece);
        out += piece->GetText();
    }
    return rovadel::crt::Utf16ToUtf8(out);
}

inline ResultPtr Generate(const TokenPtr& token)
{
    const CLngGenerationContext context = MakeStartingGenerationContext(nullptr);
    ResultPtr result;
    token->Generate(&context, result);
    return result;
}

} // namespace token_test
