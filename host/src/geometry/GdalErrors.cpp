#include "geometry/GdalErrors.h"

#include "geometry/GeometryErrors.h"

namespace rovadel::host::detail
{
HRESULT ReportGdalFailure(HRESULT hr, const char* what)
{
    return ReportFailure(hr, what, QuietGdalErrors::LastMessage());
}
} // namespace rovadel::host::detail
