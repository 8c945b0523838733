#include "host/geometry/Wks.h"

#include <algorithm>
#include <cstring>

namespace rovadel::host
{
void WKSEnvelopeZ::SetInvalidZ()
{
    const std::uint64_t bits = 0x7FF8000000000001ull;
    std::memcpy(&ZMin, &bits, sizeof ZMin);
}

void WKSEnvelopeZ::PutCoords(double x1, double y1, double z1, double x2, double y2, double z2)
{
    XMin = std::min(x1, x2);
    XMax = std::max(x1, x2);
    YMin = std::min(y1, y2);
    YMax = std::max(y1, y2);
    ZMin = std::min(z1, z2);
    ZMax = std::max(z1, z2);
}
} // namespace rovadel::host
