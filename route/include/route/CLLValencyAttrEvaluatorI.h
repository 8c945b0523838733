#pragma once

// CLLValencyAttrEvaluatorI: the valency calculator of the network: how many other ways meet at
// one end of a route element (element index i of the directions network). The network implements
// it over its adjacency search; the FROMVALENCY and TOVALENCY evaluators cache its answers per
// junction.

#include "core/CMyUnknown.h"

#include <cstdint>

class CLLValencyAttrEvaluatorI
{
  public:
    // The valency at element i's from end (its start).
    virtual std::uint32_t GetFromValency(std::uint32_t i) = 0;
    // The valency at element i's to end.
    virtual std::uint32_t GetToValency(std::uint32_t i) = 0;
    // Forgets the answer kept for the junction asked last: element indices name other elements
    // once the route changes.
    virtual void ResetMemo() = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CLLValencyAttrEvaluatorI() = default;
    CLLValencyAttrEvaluatorI(const CLLValencyAttrEvaluatorI&) = default;
    CLLValencyAttrEvaluatorI& operator=(const CLLValencyAttrEvaluatorI&) = default;
    virtual ~CLLValencyAttrEvaluatorI() = default;
};
