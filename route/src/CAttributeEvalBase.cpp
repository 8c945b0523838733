/*
 * Gives each evaluator operation a default that throws through ThrowNotImplemented, so a derived
 * evaluator overrides just what it supports and a call to anything else ends in an exception
 * instead of a made-up value. Clear and the setters throw too, so even a reset needs an override.
 */
#include "route/CAttributeEvalBase.h"

#include "core/Ensure.h"

double CAttributeEvalBase::GetDouble(std::uint32_t) { ThrowNotImplemented(); }

// The status argument is never written here, so a caller that catches the exception must not read
// it.
std::int32_t CAttributeEvalBase::GetIntWithStatus(std::uint32_t, std::uint32_t&)
{
    ThrowNotImplemented();
}

std::int32_t CAttributeEvalBase::GetInt(std::uint32_t) { ThrowNotImplemented(); }

const char16_t* CAttributeEvalBase::GetString(std::uint32_t) { ThrowNotImplemented(); }

void CAttributeEvalBase::GetShape(std::uint32_t, CMyUnkPtr<CDirShapeI>&) { ThrowNotImplemented(); }

const CMyVector<double>* CAttributeEvalBase::GetDoubleArray(std::uint32_t)
{
    ThrowNotImplemented();
}

void CAttributeEvalBase::GetReservedValue(std::uint32_t) { ThrowNotImplemented(); }

const CMyVector<CMyString>* CAttributeEvalBase::GetStringArray(std::uint32_t)
{
    ThrowNotImplemented();
}

void CAttributeEvalBase::SetDouble(std::uint32_t, double) { ThrowNotImplemented(); }

void CAttributeEvalBase::SetString(std::uint32_t, const char16_t*) { ThrowNotImplemented(); }

void CAttributeEvalBase::SetPath(const CMyUnkPtr<CPathI>&) { ThrowNotImplemented(); }

void CAttributeEvalBase::Clear() { ThrowNotImplemented(); }
