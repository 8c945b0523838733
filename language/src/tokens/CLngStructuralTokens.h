#pragma once

// The tokens an expression's own structure makes: literal text, sequences (groups and whole
// expressions) and the wrapper that marks a token's result variable.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTokenColl.h"

#include <cstdint>

// Literal text: hands out its one prebuilt result at every call.
class CLngTokenConstant : public CLngTokenI
{
  public:
    explicit CLngTokenConstant(CMyUnkPtr<CLngTokenResultI> result) noexcept;
    ~CLngTokenConstant() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenResultI> m_result;
};

// The children's pieces in order, suppressed as a whole when it has variable children and all of
// them came out empty; a suppressed sequence is variable when its flag is set.
class CLngTokenSequence : public CLngTokenI
{
  public:
    // children may be empty (no children).
    CLngTokenSequence(CMyUnkPtr<CLngTokenColl> children, std::uint32_t variable) noexcept;
    ~CLngTokenSequence() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    // The most children whose results Generate keeps without a heap buffer.
    static constexpr std::uint32_t kKeptChildren = 8;

    CMyUnkPtr<CLngTokenColl> m_children;
    std::uint32_t m_variable;
};

// The inner token's result, marked variable.
class CLngTokenWrap : public CLngTokenI
{
  public:
    explicit CLngTokenWrap(CMyUnkPtr<CLngTokenI> inner) noexcept;
    ~CLngTokenWrap() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenI> m_inner;
};
