#pragma once

// CAttributeEvalI: the evaluator behind one directions attribute. Values are computed on demand,
// the first time an element index is asked, and kept per element until the next SetPath or
// Clear. An operation that the evaluator does not answer throws std::runtime_error
// "Not implemented"; failures of the value source pass through unchanged.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"

#include <cstdint>

class CDirShapeI;
class CPathI;

class CAttributeEvalI
{
  public:
    virtual double GetDouble(std::uint32_t i) = 0;
    // status 1 means that the element has no value.
    virtual std::int32_t GetIntWithStatus(std::uint32_t i, std::uint32_t& status) = 0;
    virtual std::int32_t GetInt(std::uint32_t i) = 0;
    // Valid until the next call on this evaluator.
    virtual const char16_t* GetString(std::uint32_t i) = 0;
    virtual void GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape) = 0;
    // The list belongs to the evaluator.
    virtual const CMyVector<double>* GetDoubleArray(std::uint32_t i) = 0;
    // The operation that no evaluator answers: always "Not implemented".
    virtual void GetReservedValue(std::uint32_t i) = 0;
    // The list belongs to the evaluator.
    virtual const CMyVector<CMyString>* GetStringArray(std::uint32_t i) = 0;
    // Puts in a value that is then answered like a computed one.
    virtual void SetDouble(std::uint32_t i, double value) = 0;
    virtual void SetString(std::uint32_t i, const char16_t* text) = 0;
    // Binds the evaluator to a new path; Clear must come before the next SetPath.
    virtual void SetPath(const CMyUnkPtr<CPathI>& path) = 0;
    // Drops every cached value and the per-route state.
    virtual void Clear() = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CAttributeEvalI() = default;
    CAttributeEvalI(const CAttributeEvalI&) = default;
    CAttributeEvalI& operator=(const CAttributeEvalI&) = default;
    virtual ~CAttributeEvalI() = default;
};
