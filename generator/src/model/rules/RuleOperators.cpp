#include "model/rules/RuleOperators.h"

#include "core/CMyUnkWrap.h"
#include "generator/PathPositionOrder.h"
#include "generator/RuleParseError.h"

#include <algorithm>

CAndEvaluator::CAndEvaluator(const CMyUnkPtr<CTokenEvaluatorI>& left,
                             const CMyUnkPtr<CTokenEvaluatorI>& right)
    : m_left(left), m_right(right)
{
}

bool CAndEvaluator::Evaluate(const SRuleContext& context)
{
    return m_left->Evaluate(context) && m_right->Evaluate(context);
}

void CAndEvaluator::CollectFactIds(CMyVector<std::uint32_t>& factIds)
{
    m_left->CollectFactIds(factIds);
    m_right->CollectFactIds(factIds);
}

COrEvaluator::COrEvaluator(const CMyUnkPtr<CTokenEvaluatorI>& left,
                           const CMyUnkPtr<CTokenEvaluatorI>& right)
    : m_left(left), m_right(right)
{
}

bool COrEvaluator::Evaluate(const SRuleContext& context)
{
    return m_left->Evaluate(context) || m_right->Evaluate(context);
}

void COrEvaluator::CollectFactIds(CMyVector<std::uint32_t>& factIds)
{
    m_left->CollectFactIds(factIds);
    m_right->CollectFactIds(factIds);
}

CNotEvaluator::CNotEvaluator(const CMyUnkPtr<CTokenEvaluatorI>& child) : m_child(child) {}

bool CNotEvaluator::Evaluate(const SRuleContext& context) { return !m_child->Evaluate(context); }

void CNotEvaluator::CollectFactIds(CMyVector<std::uint32_t>& factIds)
{
    m_child->CollectFactIds(factIds);
}

CFactEvaluator::CFactEvaluator(const CMyUnkPtr<CFactsAccessI>& facts, std::uint32_t fact)
    : m_facts(facts), m_fact(fact)
{
}

bool CFactEvaluator::Evaluate(const SRuleContext& context)
{
    const SPathPosition& current = *context.current;
    SFactPosition occurrence;
    if (!m_facts->FindFactPosition(current.element, m_fact, occurrence))
        return false;
    for (;;)
    {
        if (IsSamePosition(occurrence.position, current))
        {
            if (context.collector != nullptr)
                context.collector->Add(occurrence);
            return true;
        }
        // Earlier occurrences on the current element are passed over; anything else ends it.
        if (occurrence.position.element != current.element ||
            !(occurrence.position.fraction <= current.fraction))
            return false;
        SFactPosition next;
        if (!m_facts->FindNextFactPosition(occurrence, next))
            return false;
        // A facts access that answers the same occurrence again would never end the search.
        if (next.occurrence == occurrence.occurrence && next.position == occurrence.position)
            return false;
        occurrence = next;
    }
}

void CFactEvaluator::CollectFactIds(CMyVector<std::uint32_t>& factIds)
{
    std::sort(factIds.begin(), factIds.end());
    if (!std::binary_search(factIds.begin(), factIds.end(), m_fact))
        factIds.Add(m_fact);
}

CMyUnkPtr<CFactEvaluator>
BindFactOperand(const CMyUnkPtr<CFactsAccessI>& facts, const CMyString& name, std::uint32_t column)
{
    if (facts.IsEmpty())
        throw CRuleParseError(column, ERuleErrorReason::eNoFacts);
    std::uint32_t index = 0;
    if (!facts->GetFactIndex(name.GetText(), index))
        throw CRuleParseError(column, ERuleErrorReason::eUnknownFact);
    return MakeMyUnk<CFactEvaluator>(facts, index);
}
