/*
 * Formats direction items, already broken into texts, as output lines: the summary first, then
 * each kept item with its measures, optional details and indented events. Numbers go only to
 * printed items that are not continuations, so they run without gaps.
 */
#include "agents/DirectionLines.h"

#include <charconv>

namespace rovadel::directions
{
namespace
{
std::string WholeDegrees(double angle)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, angle,
                                      std::chars_format::fixed, 0);
    // to_chars writes no terminator, so the end comes from result.ptr. An angle of 89.6 gives
    // "90".
    return std::string(buffer, result.ptr);
}

// " (length, time)", or nothing when the item has neither.
std::string Measures(const DirectionLineItem& item)
{
    std::string measures = item.length;
    if (!item.time.empty())
        measures += (measures.empty() ? "" : ", ") + item.time;
    // "0.5 km" and "2 min" give " (0.5 km, 2 min)"; a time alone gives " (2 min)".
    return measures.empty() ? measures : " (" + measures + ")";
}
} // namespace

std::vector<std::string> FormatDirectionLines(const DirectionLineTexts& texts, bool details)
{
    std::vector<std::string> lines = texts.summary;
    std::size_t number = 0;
    for (std::size_t k = 0; k < texts.items.size(); ++k)
    {
        const DirectionLineItem& item = texts.items[k];
        if (item.instruction.empty())
            continue;
        // The numbered item after this one that has an instruction.
        const DirectionLineItem* next = nullptr;
        for (std::size_t j = k + 1; j < texts.items.size() && next == nullptr; ++j)
            if (!texts.items[j].continuation && !texts.items[j].instruction.empty())
                next = &texts.items[j];
        // A departure without a length is kept only when the next numbered item is not the
        // arrival. Other items without a length are dropped, together with their events, unless
        // they are continuations or arrivals.
        const bool leadsOn = item.departure && next != nullptr && !next->arrival;
        if (!item.continuation && !item.arrival && item.length.empty() && !leadsOn)
            continue;
        std::string line = item.continuation ? "   " : std::to_string(++number) + ". ";
        line += item.instruction + Measures(item);
        if (details && !item.continuation)
            line += " [" + item.maneuver + ", " + WholeDegrees(item.turnAngle) + "\u00b0" +
                    (item.cumulative.empty() ? "" : ", " + item.cumulative) + "]";
        lines.push_back(std::move(line));
        for (const std::string& event : item.events)
            lines.push_back("      " + event);
    }
    return lines;
}
} // namespace rovadel::directions
