/*
 * Combines what argument tokens generate, or reads one string from the context. The combining
 * tokens generate their arguments and pass the outcome on as a variable result, which lets an
 * enclosing sequence drop its literal text when nothing was said. CLngTokenIsEmpty also hands its
 * tested result down in a copied context, where CLngTextTokenBase::Generate picks it up instead of
 * reading the text again.
 */
#include "tokens/CLngBuiltinTokens.h"

#include "core/CMyUnkWrap.h"
#include "language/CLngGenerationContext.h"
#include "language/CLngTokenStringReaderI.h"
#include "tokens/CLngTokenResults.h"

#include <stdexcept>
#include <unicode/uchar.h>
#include <utility>

CLngTokenUpperFirst::CLngTokenUpperFirst(CMyUnkPtr<CLngTokenColl> arguments) noexcept
    : m_arguments(std::move(arguments))
{
}

CLngTokenUpperFirst::~CLngTokenUpperFirst() = default;

void CLngTokenUpperFirst::Generate(const CLngGenerationContext* context,
                                   CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CLngTokenTextColl> pieces = MakeMyUnk<CLngTokenTextColl>();
    const std::uint32_t count = m_arguments ? m_arguments->GetCount() : 0;
    CMyUnkPtr<CLngTokenResultI> argument;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        (*m_arguments)[i]->Generate(context, argument);
        pieces->AddAll(*argument);
    }
    // Without pieces there is no element 0 to change; the result is then variable and empty.
    if (pieces->GetCount() != 0)
    {
        // The first piece may be shared with other results: it is replaced by a copy.
        CMyUnkPtr<CLngTokenTextI>& first = (*pieces)[0];
        CMyUnkPtr<CLngTokenTextIm> copy = MakeMyUnk<CLngTokenTextIm>(first->GetText());
        char16_t* buffer = copy->GetBuffer();
        // One UTF-16 unit is mapped to one unit, so the copy keeps its length and can be edited in
        // place. A character stored as a surrogate pair stays as it is.
        if (buffer[0] != 0)
            buffer[0] = static_cast<char16_t>(u_toupper(buffer[0]));
        // The reference names the collection's own slot, so this assignment swaps the piece inside
        // the collection.
        first = std::move(copy);
    }
    result = MakeMyUnk<CLngTokenResultIm>(1u, std::move(pieces));
}

CLngTokenVariant::CLngTokenVariant(CMyUnkPtr<CLngTokenColl> arguments,
                                   CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_arguments(std::move(arguments)), m_cache(std::move(cache))
{
}

CLngTokenVariant::~CLngTokenVariant() = default;

void CLngTokenVariant::Generate(const CLngGenerationContext* context,
                                CMyUnkPtr<CLngTokenResultI>& result)
{
    const std::uint32_t count = m_arguments ? m_arguments->GetCount() : 0;
    CMyUnkPtr<CLngTokenResultI> chosen;
    // With piece counts 0, 2 and 1 the loop stops at the second argument. If all are empty, chosen
    // holds the last one's empty result, so a null chosen means there were no arguments.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        (*m_arguments)[i]->Generate(context, chosen);
        if (chosen->GetCount() != 0)
            break;
    }
    if (!chosen)
        m_cache->GetEmptyResult(result);
    else
        m_cache->MakeVariableResult(chosen, result);
}

CLngTokenIsEmpty::CLngTokenIsEmpty(CMyUnkPtr<CLngTokenColl> arguments,
                                   CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_arguments(std::move(arguments)), m_cache(std::move(cache))
{
    m_testsText = m_arguments && m_arguments->GetCount() != 0 &&
                  dynamic_cast<CLngTextTokenBase*>((*m_arguments)[0].Get()) != nullptr;
}

CLngTokenIsEmpty::~CLngTokenIsEmpty() = default;

void CLngTokenIsEmpty::Generate(const CLngGenerationContext* context,
                                CMyUnkPtr<CLngTokenResultI>& result)
{
    const CLngTokenColl& arguments = *m_arguments;
    CMyUnkPtr<CLngTokenResultI> branch;
    arguments[0]->Generate(context, branch);
    // This is the argument index of the branch. With only x and a, a non-empty x gives 2, which is
    // not below the count of 2, so the empty result is returned.
    const std::uint32_t chosen = branch->GetCount() == 0 ? 1 : 2;
    if (chosen >= arguments.GetCount())
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    if (m_testsText && context != nullptr)
    {
        // The record points at locals of this call, so it is valid only while the branch is
        // generated. That is why the branch writes to said: branch must keep x's result until
        // then. A nested test replaces the record in its own copy, so only the innermost test is
        // remembered.
        const SLngTestedText tested{arguments[0].Get(), context, &branch};
        CLngGenerationContext inner = *context;
        inner.tested = &tested;
        CMyUnkPtr<CLngTokenResultI> said;
        arguments[chosen]->Generate(&inner, said);
        m_cache->MakeVariableResult(said, result);
        return;
    }
    arguments[chosen]->Generate(context, branch);
    m_cache->MakeVariableResult(branch, result);
}

CLngTokenStringParam::CLngTokenStringParam(CMyUnkPtr<CLngTokenResultCache> cache,
                                           std::uint32_t index) noexcept
    : CLngTextTokenBase(std::move(cache)), m_index(index)
{
}

CLngTokenStringParam::~CLngTokenStringParam() = default;

bool CLngTokenStringParam::GetText(const CLngGenerationContext* context, const char16_t*& text)
{
    if (context == nullptr || context->stringReader == nullptr)
        throw std::runtime_error("Not implemented");
    return context->stringReader->GetString(m_index, text);
}
