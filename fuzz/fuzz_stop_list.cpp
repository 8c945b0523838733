// The stop list of rovadel route ("x,y;x,y[;...]"): any text parsed; a list it accepts holds at
// least two stops of finite numbers, and one it refuses says so with a RouteError only.

#include "host/import/NetworkRoute.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        const auto stops = rovadel::host::osm::ParseStops(text);
        if (stops.size() < 2)
            std::abort();
        for (const auto& stop : stops)
            if (!std::isfinite(stop.x) || !std::isfinite(stop.y))
                std::abort();
    }
    catch (const rovadel::host::osm::RouteError&)
    {
        // refused, as it may be
    }
    return 0;
}
