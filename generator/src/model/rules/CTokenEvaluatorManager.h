#pragma once

// CTokenEvaluatorManager: the operand nodes of every rule parsed through one factory, by their
// text exactly as written. Nodes that bind a facts access are also keyed by it, so that a call
// written alike in a configured fact (no facts) and in a recognizer (the style's facts) is bound
// to each one's own facts.

#include "core/CMyStrMap.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/CTokenEvaluatorI.h"

class CFactsAccessI;
class CMyUnknownI;

class CTokenEvaluatorManager
{
  public:
    // The node stored for text and facts (null for nodes that bind no facts); empty when none.
    CMyUnkPtr<CTokenEvaluatorI> Find(const CMyString& text, const CFactsAccessI* facts) const;
    void
    Add(const CMyString& text, const CFactsAccessI* facts, const CMyUnkPtr<CTokenEvaluatorI>& node);
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CTokenEvaluatorManager() = default;
    CTokenEvaluatorManager(const CTokenEvaluatorManager&) = delete;
    CTokenEvaluatorManager& operator=(const CTokenEvaluatorManager&) = delete;
    virtual ~CTokenEvaluatorManager() = default;

  private:
    struct SEntry
    {
        // Compared only; the node holds the facts it binds, so the pointer stays unique.
        const CFactsAccessI* facts = nullptr;
        CMyUnkPtr<CTokenEvaluatorI> node;
    };
    CMyStrMap<CMyVector<SEntry>> m_operands{17, 10};
};
