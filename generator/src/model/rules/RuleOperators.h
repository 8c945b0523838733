#pragma once

// The operator nodes of a compiled rule and its fact operand.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "generator/CFactsAccessI.h"
#include "generator/CTokenEvaluatorI.h"

#include <cstdint>

class CAndEvaluator : public CTokenEvaluatorI
{
  public:
    CAndEvaluator(const CMyUnkPtr<CTokenEvaluatorI>& left,
                  const CMyUnkPtr<CTokenEvaluatorI>& right);
    // The right child is evaluated only when the left one holds.
    bool Evaluate(const SRuleContext& context) override;
    void CollectFactIds(CMyVector<std::uint32_t>& factIds) override;

  private:
    CMyUnkPtr<CTokenEvaluatorI> m_left;
    CMyUnkPtr<CTokenEvaluatorI> m_right;
};

class COrEvaluator : public CTokenEvaluatorI
{
  public:
    COrEvaluator(const CMyUnkPtr<CTokenEvaluatorI>& left, const CMyUnkPtr<CTokenEvaluatorI>& right);
    // The right child is evaluated only when the left one does not hold.
    bool Evaluate(const SRuleContext& context) override;
    void CollectFactIds(CMyVector<std::uint32_t>& factIds) override;

  private:
    CMyUnkPtr<CTokenEvaluatorI> m_left;
    CMyUnkPtr<CTokenEvaluatorI> m_right;
};

class CNotEvaluator : public CTokenEvaluatorI
{
  public:
    explicit CNotEvaluator(const CMyUnkPtr<CTokenEvaluatorI>& child);
    bool Evaluate(const SRuleContext& context) override;
    void CollectFactIds(CMyVector<std::uint32_t>& factIds) override;

  private:
    CMyUnkPtr<CTokenEvaluatorI> m_child;
};

// The operand "@name": holds where the fact has an occurrence at the current position.
class CFactEvaluator : public CTokenEvaluatorI
{
  public:
    CFactEvaluator(const CMyUnkPtr<CFactsAccessI>& facts, std::uint32_t fact);
    // Appends the matching occurrence to the context's collector when it holds.
    bool Evaluate(const SRuleContext& context) override;
    // Adds the fact's index once (the array is sorted on the way).
    void CollectFactIds(CMyVector<std::uint32_t>& factIds) override;

  private:
    CMyUnkPtr<CFactsAccessI> m_facts;
    std::uint32_t m_fact;
};

// A fact operand bound to name through facts; throws CRuleParseError at column when facts is
// empty or does not know the name.
CMyUnkPtr<CFactEvaluator>
BindFactOperand(const CMyUnkPtr<CFactsAccessI>& facts, const CMyString& name, std::uint32_t column);
