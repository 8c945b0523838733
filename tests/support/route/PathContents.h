#pragma once

// What a path of the route model holds once a solve is read into it: its elements, its stops in
// order and the stop-to-stop leg of each element. Header-only, for the tests of the readers of a
// solve (the agents' route input, the engine's reading).

#include "core/CMyUnkPtr.h"
#include "generator/CDirStopI.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace rovadel::test
{
// Element i of path (a failure when it has none).
inline CMyUnkPtr<CPathElementI> ElementOf(const CPathI& path, std::uint32_t i)
{
    CMyUnkPtr<CPathElementI> element;
    EXPECT_TRUE(path.GetElement(i, element)) << "no element " << i;
    return element;
}

// The path's stops, in order.
inline std::vector<CMyUnkPtr<CDirStopI>> StopsOf(const CPathI& path)
{
    CMyUnkPtr<CDirStopsCollI> stops;
    std::vector<CMyUnkPtr<CDirStopI>> out;
    if (!path.GetStops(stops))
        return out;
    for (std::uint32_t i = 0; i < stops->GetCount(); ++i)
    {
        CMyUnkPtr<CDirStopI> stop;
        stops->GetItem(i, stop);
        out.push_back(stop);
    }
    return out;
}

// The stop index of each element of the path, in order.
inline std::vector<std::uint32_t> Legs(const CPathI& path)
{
    std::vector<std::uint32_t> legs;
    for (std::uint32_t i = 0; i < path.GetElementCount(); ++i)
        legs.push_back(ElementOf(path, i)->GetStopIndex());
    return legs;
}
} // namespace rovadel::test
