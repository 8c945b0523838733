/*
 * Builds results from the structure of an expression. Generate calls run down the token tree, and
 * each result comes back with a piece count and a variable flag. A sequence uses both to decide
 * whether its text is said at all, a wrap sets the flag where it is missing, and a constant
 * ignores the context.
 */
#include "tokens/CLngStructuralTokens.h"

#include "core/CMyUnkWrap.h"
#include "tokens/CLngTokenResultCache.h"
#include "tokens/CLngTokenResults.h"

#include <memory>
#include <utility>

CLngTokenConstant::CLngTokenConstant(CMyUnkPtr<CLngTokenResultI> result) noexcept
    : m_result(std::move(result))
{
}

CLngTokenConstant::~CLngTokenConstant() = default;

void CLngTokenConstant::Generate(const CLngGenerationContext* /*context*/,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    // All callers share this one result, so they must treat it and its pieces as read-only.
    result = m_result;
}

CLngTokenSequence::CLngTokenSequence(CMyUnkPtr<CLngTokenColl> children,
                                     std::uint32_t variable) noexcept
    : m_children(std::move(children)), m_variable(variable)
{
}

CLngTokenSequence::~CLngTokenSequence() = default;

void CLngTokenSequence::Generate(const CLngGenerationContext* context,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    const std::uint32_t count = m_children ? m_children->GetCount() : 0;
    // The children's results are kept until their pieces are gathered: a sequence whose pieces
    // all come from one child answers with that child's result (as literal text), without a
    // collection of its own. A text's sequences are short; a longer one keeps them on the heap.
    CMyUnkPtr<CLngTokenResultI> kept[kKeptChildren];
    // Owns the heap array until Generate returns, while children only points at the buffer in use.
    // A count of 8 still fits the local array; 9 does not.
    std::unique_ptr<CMyUnkPtr<CLngTokenResultI>[]> spilled;
    CMyUnkPtr<CLngTokenResultI>* children = kept;
    if (count > kKeptChildren)
    {
        spilled = std::make_unique<CMyUnkPtr<CLngTokenResultI>[]>(count);
        children = spilled.get();
    }
    bool noVariable = true;
    bool allVariableEmpty = true;
    std::uint32_t pieces = 0;
    std::uint32_t withPieces = 0;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        (*m_children)[i]->Generate(context, children[i]);
        const std::uint32_t n = children[i]->GetCount();
        // Children that are not variable leave both flags alone, so a sequence without variable
        // children is never suppressed.
        if (children[i]->IsVariable() == 1)
        {
            noVariable = false;
            if (n != 0)
                allVariableEmpty = false;
        }
        if (n != 0)
        {
            pieces += n;
            ++withPieces;
            last = i;
        }
    }
    // This test comes before the piece counts: a plain "on " followed by an empty variable name
    // has one piece, yet nothing is said. Once the name has text, both are said.
    if (!noVariable && allVariableEmpty)
        result = MakeMyUnk<CLngTokenResultSimple>(CMyUnkPtr<CLngTokenTextI>(),
                                                  m_variable != 0 ? 1u : 0u);
    else if (withPieces == 0)
        result = MakeMyUnk<CLngTokenResultSimple>(CMyUnkPtr<CLngTokenTextI>(), 0u);
    else if (withPieces == 1)
        MakeConstantResult(children[last], result);
    else
    {
        CMyUnkPtr<CLngTokenTextColl> gathered = MakeMyUnk<CLngTokenTextColl>();
        // Children after last have no pieces, so the loop can end there.
        for (std::uint32_t i = 0; i <= last; ++i)
            gathered->AddAll(*children[i], pieces);
        // The flag is 0 even if some children were variable, so an enclosing sequence does not
        // count this one among its variable children.
        result = MakeMyUnk<CLngTokenResultIm>(0u, std::move(gathered));
    }
}

CLngTokenWrap::CLngTokenWrap(CMyUnkPtr<CLngTokenI> inner) noexcept : m_inner(std::move(inner)) {}

CLngTokenWrap::~CLngTokenWrap() = default;

void CLngTokenWrap::Generate(const CLngGenerationContext* context,
                             CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CLngTokenResultI> inner;
    m_inner->Generate(context, inner);
    // A result that is already variable is passed on as it is, which avoids a second wrapper
    // around it.
    if (inner->IsVariable() == 1)
        result = std::move(inner);
    else
        result = MakeMyUnk<CLngTokenResultWrap>(1u, std::move(inner));
}
