#include "core/Ensure.h"

#include <new>
#include <stdexcept>

void Ensure(bool condition)
{
    if (!condition)
        throw std::runtime_error("Generic exception");
}

void EnsureImplemented(bool condition)
{
    if (!condition)
        ThrowNotImplemented();
}

void EnsureAllocated(bool condition)
{
    if (!condition)
        throw std::bad_alloc();
}

void ThrowNotImplemented() { throw std::runtime_error("Not implemented"); }
