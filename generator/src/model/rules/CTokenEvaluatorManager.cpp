#include "model/rules/CTokenEvaluatorManager.h"

CMyUnkPtr<CTokenEvaluatorI> CTokenEvaluatorManager::Find(const CMyString& text,
                                                         const CFactsAccessI* facts) const
{
    if (const CMyVector<SEntry>* entries = m_operands.FindValue(text.GetText()))
        for (const SEntry& entry : *entries)
            if (entry.facts == facts)
                return entry.node;
    return nullptr;
}

void CTokenEvaluatorManager::Add(const CMyString& text,
                                 const CFactsAccessI* facts,
                                 const CMyUnkPtr<CTokenEvaluatorI>& node)
{
    SEntry entry;
    entry.facts = facts;
    entry.node = node;
    m_operands[text.GetText()].Add(std::move(entry));
}
