#pragma once

// Private helpers of the XML access.

namespace detail
{

// Restores the default floating-point environment after a failure inside the XML library.
void ResetFloatingPoint() noexcept;

} // namespace detail
