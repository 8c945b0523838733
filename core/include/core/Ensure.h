#pragma once

// Turning a false condition into the framework's exceptions.
//
// The checks are inline, since they sit on every host call; the throws stay out of line.

namespace rovadel::core::detail
{
[[noreturn]] void ThrowGenericException();
[[noreturn]] void ThrowBadAlloc();
} // namespace rovadel::core::detail

// Throws std::runtime_error("Not implemented"): the body of operations a class does not support.
[[noreturn]] void ThrowNotImplemented();

// Throws std::runtime_error("Generic exception") when the condition is false (a host call failed).
inline void Ensure(bool condition)
{
    if (!condition) [[unlikely]]
        rovadel::core::detail::ThrowGenericException();
}
// Throws std::runtime_error("Not implemented") when the condition is false (a missing interface,
// item or setting).
inline void EnsureImplemented(bool condition)
{
    if (!condition) [[unlikely]]
        ThrowNotImplemented();
}
// Throws std::bad_alloc when the condition is false.
inline void EnsureAllocated(bool condition)
{
    if (!condition) [[unlikely]]
        rovadel::core::detail::ThrowBadAlloc();
}
