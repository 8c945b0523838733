#pragma once

// CLngExpressionTokenIm: one node of a parsed expression. Its spans point into the parsed text.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngExpressionTokenI.h"

#include <cstdint>

class CLngExpressionTokenIm : public CLngExpressionTokenI
{
  public:
    CLngExpressionTokenIm(std::uint32_t kind, std::uint32_t variableMark) noexcept;
    // A node with a text.
    CLngExpressionTokenIm(std::uint32_t kind,
                          const SLngTextSpan& text,
                          std::uint32_t variableMark) noexcept;
    ~CLngExpressionTokenIm() override;

    std::uint32_t GetKind() override;
    bool GetText(SLngTextSpan& text) override;
    std::uint32_t GetChildCount() override;
    void GetChild(std::uint32_t index, CMyUnkPtr<CLngExpressionTokenI>& child) override;
    bool GetOrigin(SLngTextSpan& origin) override;
    std::uint32_t IsVariableReference() override;

    void SetOrigin(const SLngTextSpan& origin) noexcept;
    // Appends a child; throws std::bad_alloc.
    void AddChild(const CMyUnkPtr<CLngExpressionTokenI>& child);

  private:
    std::uint32_t m_kind;
    std::uint32_t m_hasText = 0;
    SLngTextSpan m_text;
    std::uint32_t m_hasOrigin = 0;
    SLngTextSpan m_origin;
    std::uint32_t m_variableMark;
    // The first children in the node itself: most nodes have one to three, and a text is
    // parsed into dozens of nodes.
    static constexpr std::uint32_t kInlineChildren = 4;
    std::uint32_t m_childCount = 0;
    CMyUnkPtr<CLngExpressionTokenI> m_inlineChildren[kInlineChildren];
    CMyArray<CMyUnkPtr<CLngExpressionTokenI>> m_moreChildren;
};
