#pragma once

// CManeuverAttrEvaluator: the value source of SIGN_ID (wrapped in CAttributeEvalInt): the id of
// the signpost that the route passes on leaving element i - 1 and then follows into element i,
// else the default value. Unbound (no recognizer) it answers the default everywhere, as it does
// for element 0, elements beyond the path and, when a SIGNPOSTFLAG evaluator is given, after an
// element whose flag is 0.

#include "core/CMyUnkPtr.h"
#include "route/CAttributeEvalI.h"
#include "route/CPathI.h"
#include "route/CSignpostRecognize.h"

#include <cstdint>

class CManeuverAttrEvaluator
{
  public:
    // recognizer: initialised, or empty for none; signpostFlag may be empty.
    CManeuverAttrEvaluator(CMyUnkPtr<CSignpostRecognize> recognizer,
                           CMyUnkPtr<CAttributeEvalI> signpostFlag,
                           std::int32_t defaultValue);
    CManeuverAttrEvaluator(const CManeuverAttrEvaluator&) = delete;
    CManeuverAttrEvaluator& operator=(const CManeuverAttrEvaluator&) = delete;

    // Throws "Not implemented" when element i - 1 cannot be read; the recognizer's failures pass
    // through.
    std::int32_t GetInt(std::uint32_t i);
    void SetPath(const CMyUnkPtr<CPathI>& path);
    void Clear();

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CManeuverAttrEvaluator() = default;

  private:
    std::uint32_t m_bound;
    CMyUnkPtr<CSignpostRecognize> m_recognizer;
    CMyUnkPtr<CAttributeEvalI> m_signpostFlag;
    std::int32_t m_default;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_count = 0;
};
