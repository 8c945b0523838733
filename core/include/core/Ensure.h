#pragma once

// Turning a false condition into the framework's exceptions.

// Throws std::runtime_error("Generic exception") when the condition is false (a host call failed).
void Ensure(bool condition);
// Throws std::runtime_error("Not implemented") when the condition is false (a missing interface,
// item or setting).
void EnsureImplemented(bool condition);
// Throws std::bad_alloc when the condition is false.
void EnsureAllocated(bool condition);
// Throws std::runtime_error("Not implemented"): the body of operations a class does not support.
[[noreturn]] void ThrowNotImplemented();
