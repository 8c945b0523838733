#pragma once

// Warnings about a configuration item that cannot be used and is left out: the directions are
// made without it, so the user is told, once per item. They go to the debug output, one line each
// starting with kDirectionsWarningPrefix, for a program to pass on (rovadel prints them on
// standard error). What a network lacks is no warning: a configuration serves many networks.

#include "platform/win/System.h"

#include <string>
#include <string_view>

inline constexpr std::u16string_view kDirectionsWarningPrefix = u"Directions: warning: ";

// Writes "Directions: warning: <text>" as one line of debug output.
inline void ReportDirectionsWarning(std::u16string_view text) noexcept
{
    try
    {
        std::u16string line(kDirectionsWarningPrefix);
        line += text;
        line += u"\n";
        OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
    }
    catch (...)
    {
        // A warning that cannot be written for lack of memory is dropped.
    }
}
