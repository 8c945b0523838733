#pragma once

// The error information of a failed geometry or spatial reference call.

#include "platform/com/HResult.h"

#include <string>

namespace rovadel::host::detail
{
// Sets the calling thread's error information to "what: message" (just what when message is
// empty) and answers hr.
HRESULT ReportFailure(HRESULT hr, const char* what, const std::string& message);
} // namespace rovadel::host::detail
