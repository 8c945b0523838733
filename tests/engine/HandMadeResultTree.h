#pragma once

// Hand-made generator result trees for the engine's writers and conversions: texts, direction
// items with their maneuver, network place and events, as the tests describe them.

#include "com/NameTables.h"
#include "core/CMyUnkWrap.h"
#include "generator/CDirectionsImpl.h"
#include "generator/DirStringTags.h"
#include "language/CLngStringIm.h"
#include "language/CLngTextIm.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rovadel::host::solvertest
{
inline CMyUnkPtr<CLngTextI>
Texts(const std::vector<std::pair<std::uint32_t, const char16_t*>>& entries)
{
    CMyUnkPtr<CLngTextIm> texts = MakeMyUnk<CLngTextIm>();
    for (const auto& [tag, text] : entries)
        texts->Add(tag, MakeMyUnk<CLngStringIm>(text));
    return texts;
}

// The generator's code of a public maneuver type.
inline std::uint32_t Code(tovuDirectionsManeuverType type)
{
    return static_cast<std::uint32_t>(type) + 1;
}

// A direction item as the tests describe it.
struct ItemPlan
{
    std::uint32_t kind = 0;
    std::uint32_t stopIndex = 0;
    bool maneuver = true;
    std::uint32_t maneuverCode = Code(tovuDMTStraight);
    double azimuth = 0.0;
    std::vector<std::pair<std::uint32_t, const char16_t*>> texts;
    std::optional<SDirNetworkValues> network;
    SDirTimes times;
    std::vector<SDirSubItemValues> events;
};

inline CMyUnkPtr<CDirItemI> MakeItem(const ItemPlan& plan)
{
    SDirItemValues values;
    values.kind = plan.kind;
    values.stopIndex = plan.stopIndex;
    values.times = plan.times;
    CMyUnkPtr<CDirManeuverInfoI> maneuver;
    if (plan.maneuver)
    {
        SDirManeuverValues m;
        m.maneuverType = plan.maneuverCode;
        m.azimuth = plan.azimuth;
        maneuver = MakeMyUnk<CDirManeuverInfoImpl>(m, Texts(plan.texts), nullptr);
    }
    CMyUnkPtr<CDirNetworkInfoI> network;
    if (plan.network)
        network = MakeMyUnk<CDirNetworkInfoImpl>(*plan.network);
    CMyUnkPtr<CDirItemImpl> item = MakeMyUnk<CDirItemImpl>(values, maneuver, nullptr, network);
    for (const SDirSubItemValues& event : plan.events)
        item->AddSubItem(MakeMyUnk<CDirSubItemImpl>(event, Texts({{kStringTagGeneral, u"Event"}})));
    return item;
}

// The network place of an item: elements f (from pf percent) to t (to pt percent), middle m.
inline SDirNetworkValues
Place(std::uint32_t f, double pf, std::uint32_t t, double pt, std::uint32_t m)
{
    SDirNetworkValues values;
    values.fromElement = f;
    values.fromPercent = pf;
    values.toElement = t;
    values.toPercent = pt;
    values.middleElement = m;
    values.segmentMeters = 11.0;
    values.segmentMinutes = 1.5;
    values.maneuverSegmentMeters = 22.0;
    values.maneuverSegmentMinutes = 2.5;
    return values;
}

inline SDirSubItemValues EventAt(std::uint32_t element, double fraction)
{
    SDirSubItemValues values;
    values.elementIndex = element;
    values.fraction = fraction;
    return values;
}
} // namespace rovadel::host::solvertest
