/*
 * Each function throws one fixed standard exception, std::bad_alloc or a std::runtime_error with a
 * set message, and so never returns.
 */
#include "core/Ensure.h"

#include <new>
#include <stdexcept>

namespace rovadel::core::detail
{

void ThrowGenericException() { throw std::runtime_error("Generic exception"); }

void ThrowBadAlloc() { throw std::bad_alloc(); }

} // namespace rovadel::core::detail

void ThrowNotImplemented() { throw std::runtime_error("Not implemented"); }
