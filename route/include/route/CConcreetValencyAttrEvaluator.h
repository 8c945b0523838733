#pragma once

// FROMVALENCY (end flag 1) and TOVALENCY (end flag 0): the valency of a path element's start or
// end junction. Both evaluators of a network share one state, so that the end valency of element
// i and the start valency of element i + 1 are one cache entry (junction i + 1). Only an end that
// lies at its edge's end is asked of the calculator; a junction in the middle of an edge has
// valency 1 unless the neighbouring element ends there at its edge's end.
//
//   CMyUnkPtr<CValencyState> state = MakeMyUnk<CValencyState>(calculator);
//   CMyUnkPtr<CAttributeEvalI> from = MakeMyUnk<CConcreetValencyAttrEvaluator>(state, 1);
//   CMyUnkPtr<CAttributeEvalI> to = MakeMyUnk<CConcreetValencyAttrEvaluator>(state, 0);

#include "core/CMyUnkPtr.h"
#include "core/CValueCache.h"
#include "route/CAttributeEvalBase.h"
#include "route/CLLValencyAttrEvaluatorI.h"
#include "route/CPathI.h"

#include <cstdint>

// The state of the two evaluators: the valency per junction, the calculator, the bound path.
class CValencyState
{
  public:
    explicit CValencyState(CMyUnkPtr<CLLValencyAttrEvaluatorI> calculator);
    CValencyState(const CValencyState&) = delete;
    CValencyState& operator=(const CValencyState&) = delete;

    // The valency at one end of element i (start 1: its start). Throws "Not implemented" when a
    // path element cannot be read; the calculator's failures pass through.
    std::int32_t GetValency(std::uint32_t i, std::uint32_t start);
    // Binds the path, empties the cache and the calculator's memo.
    void Bind(const CMyUnkPtr<CPathI>& path);
    // Empties the cache and the calculator's memo, releases the path, count 0.
    void Unbind();

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CValencyState() = default;

  private:
    std::int32_t ValencyAtEnd(std::uint32_t i, std::uint32_t start);

    CValueCache<std::int32_t> m_cache;
    CMyUnkPtr<CLLValencyAttrEvaluatorI> m_calculator;
    std::uint32_t m_count = 0;
    CMyUnkPtr<CPathI> m_path;
};

class CConcreetValencyAttrEvaluator : public CAttributeEvalBase
{
  public:
    CConcreetValencyAttrEvaluator(CMyUnkPtr<CValencyState> state, std::uint32_t startFlag);

    std::int32_t GetInt(std::uint32_t i) override;
    double GetDouble(std::uint32_t i) override;
    void SetPath(const CMyUnkPtr<CPathI>& path) override;
    void Clear() override;

  protected:
    ~CConcreetValencyAttrEvaluator() override = default;

  private:
    CMyUnkPtr<CValencyState> m_state;
    std::uint32_t m_start;
};
