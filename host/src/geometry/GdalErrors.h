#pragma once

// Keeps GDAL's own error reports off the console while a call runs, and hands over the last
// message for our error.

#include "platform/com/HResult.h"

#include <cpl_error.h>
#include <string>

namespace rovadel::host::detail
{
class QuietGdalErrors
{
  public:
    QuietGdalErrors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;

    static std::string LastMessage()
    {
        const char* message = CPLGetLastErrorMsg();
        return message != nullptr ? message : std::string();
    }
};
} // namespace rovadel::host::detail

namespace rovadel::host::detail
{
// Sets the calling thread's error information to "what: <GDAL's last message>" (just what when
// GDAL said nothing) and answers hr. Call it while QuietGdalErrors is in scope.
HRESULT ReportGdalFailure(HRESULT hr, const char* what);
} // namespace rovadel::host::detail
