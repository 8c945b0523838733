/*
 * Supplies a default body for each evaluator operation except GetUnknown, which stays pure and
 * keeps the class abstract.
 */
#pragma once

// CAttributeEvalBase: an evaluator that answers nothing: every operation throws
// std::runtime_error "Not implemented". Concrete evaluators override what they answer.

#include "route/CAttributeEvalI.h"

class CAttributeEvalBase : public CAttributeEvalI
{
  public:
    // No request falls back on another: an evaluator that overrides GetInt must override GetDouble
    // too if it is to answer both, as CAttributeEvalInt does.
    double GetDouble(std::uint32_t i) override;
    std::int32_t GetIntWithStatus(std::uint32_t i, std::uint32_t& status) override;
    std::int32_t GetInt(std::uint32_t i) override;
    const char16_t* GetString(std::uint32_t i) override;
    void GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape) override;
    const CMyVector<double>* GetDoubleArray(std::uint32_t i) override;
    void GetReservedValue(std::uint32_t i) override;
    const CMyVector<CMyString>* GetStringArray(std::uint32_t i) override;
    void SetDouble(std::uint32_t i, double value) override;
    void SetString(std::uint32_t i, const char16_t* text) override;
    // Binding throws as well, so even an evaluator without per-route state needs its own SetPath,
    // if only an empty one as in CListEvalBase.
    void SetPath(const CMyUnkPtr<CPathI>& path) override;
    void Clear() override;

  protected:
    CAttributeEvalBase() = default;
    // Protected, so holders cannot delete an evaluator through this type.
    ~CAttributeEvalBase() override = default;
};
