#pragma once

// A node of a compiled rule, and the record a caller fills to evaluate it at a route position.

#include "core/CMyVector.h"
#include "generator/CFactsAccessI.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CMyUnknownI;
class CPathI;
class CRecognitionDataI;

// Where and on what a rule is evaluated; a node never changes it. All pointers are borrowed.
struct SRuleContext
{
    // The position before the one tested (as a rule the start of the previous element; element
    // 0xFFFFFFFF before the first).
    const SPathPosition* previous = nullptr;
    const SPathPosition* current = nullptr;
    CPathI* path = nullptr;
    // Receives the occurrence that made each fact operand true; may be null.
    CMyVector<SFactPosition>* collector = nullptr;
    // The recognition data the key function reads; may be null.
    CRecognitionDataI* data = nullptr;
};

class CTokenEvaluatorI
{
  public:
    // Whether the node holds at the context's position.
    virtual bool Evaluate(const SRuleContext& context) = 0;
    // Adds the index of every fact the node reads, each once.
    virtual void CollectFactIds(CMyVector<std::uint32_t>& factIds) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CTokenEvaluatorI() = default;
    CTokenEvaluatorI(const CTokenEvaluatorI&) = default;
    CTokenEvaluatorI& operator=(const CTokenEvaluatorI&) = default;
    virtual ~CTokenEvaluatorI() = default;
};
