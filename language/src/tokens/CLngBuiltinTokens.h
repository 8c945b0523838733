#pragma once

// The built-in tokens that only rearrange what their arguments produce: "FirstUpper", "Select",
// "IsEmpty", and "String", which reads the strings of the token expanding its own text.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTextTokenBase.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

// "FirstUpper": all the arguments' pieces, the first unit of the first piece in upper case;
// always variable.
class CLngTokenUpperFirst : public CLngTokenI
{
  public:
    explicit CLngTokenUpperFirst(CMyUnkPtr<CLngTokenColl> arguments) noexcept;
    ~CLngTokenUpperFirst() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenColl> m_arguments;
};

// "Select": the first argument that produced a piece, as a variable result; later arguments are
// not generated.
class CLngTokenVariant : public CLngTokenI
{
  public:
    CLngTokenVariant(CMyUnkPtr<CLngTokenColl> arguments,
                     CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CLngTokenVariant() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenColl> m_arguments;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "IsEmpty"(x, a[, b]): a's result when x is empty, else b's (or the empty result without b);
// only the chosen branch is generated. An x that emits at most one text is not read again where
// the branch says it under the same context ("#IsEmpty(#Branch, ..., (#Branch { / } ...))").
class CLngTokenIsEmpty : public CLngTokenI
{
  public:
    CLngTokenIsEmpty(CMyUnkPtr<CLngTokenColl> arguments,
                     CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CLngTokenIsEmpty() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenColl> m_arguments;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
    bool m_testsText = false;
};

// "String"(n): string n of the context's string reader. Without a reader it throws
// std::runtime_error "Not implemented".
class CLngTokenStringParam : public CLngTextTokenBase
{
  public:
    CLngTokenStringParam(CMyUnkPtr<CLngTokenResultCache> cache, std::uint32_t index) noexcept;
    ~CLngTokenStringParam() override;

    bool GetText(const CLngGenerationContext* context, const char16_t*& text) override;

  private:
    std::uint32_t m_index;
};
