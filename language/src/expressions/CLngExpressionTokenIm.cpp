/*
 * Stores one node of the expression tree and answers questions about it. The parser's MakeTree
 * constructs the node, sets its origin if there is one and appends its children in text order.
 * Text and origin each have a flag, so a missing one differs from an empty one.
 */
#include "expressions/CLngExpressionTokenIm.h"

#include <cassert>

CLngExpressionTokenIm::CLngExpressionTokenIm(std::uint32_t kind,
                                             std::uint32_t variableMark) noexcept
    : m_kind(kind), m_variableMark(variableMark)
{
}

CLngExpressionTokenIm::CLngExpressionTokenIm(std::uint32_t kind,
                                             const SLngTextSpan& text,
                                             std::uint32_t variableMark) noexcept
    : m_kind(kind), m_hasText(1), m_text(text), m_variableMark(variableMark)
{
}

CLngExpressionTokenIm::~CLngExpressionTokenIm() = default;

std::uint32_t CLngExpressionTokenIm::GetKind() { return m_kind; }

bool CLngExpressionTokenIm::GetText(SLngTextSpan& text)
{
    // text keeps its old value when the node has none.
    if (m_hasText == 0)
        return false;
    text = m_text;
    return true;
}

std::uint32_t CLngExpressionTokenIm::GetChildCount() { return m_childCount; }

void CLngExpressionTokenIm::GetChild(std::uint32_t index, CMyUnkPtr<CLngExpressionTokenI>& child)
{
    assert(index < GetChildCount());
    // The first four children are inline, so child 5 is element 5 - 4 = 1 of m_moreChildren. An
    // index past the end trips the assert in debug builds and otherwise releases child.
    if (index < kInlineChildren && index < m_childCount)
        child = m_inlineChildren[index];
    else if (index < m_childCount)
        child = m_moreChildren[static_cast<std::int32_t>(index - kInlineChildren)];
    else
        child.Release();
}

bool CLngExpressionTokenIm::GetOrigin(SLngTextSpan& origin)
{
    if (m_hasOrigin == 0)
        return false;
    origin = m_origin;
    return true;
}

std::uint32_t CLngExpressionTokenIm::IsVariableReference() { return m_variableMark; }

void CLngExpressionTokenIm::SetOrigin(const SLngTextSpan& origin) noexcept
{
    m_hasOrigin = 1;
    m_origin = origin;
}

void CLngExpressionTokenIm::AddChild(const CMyUnkPtr<CLngExpressionTokenI>& child)
{
    if (m_childCount < kInlineChildren)
        m_inlineChildren[m_childCount] = child;
    else
        m_moreChildren.Add(child);
    // Counted last, so an Add that throws leaves the count unchanged.
    ++m_childCount;
}
