#pragma once

// The text lines by which rovadel route shows a route's directions: the summary lines, then one
// numbered line per direction item with its instruction and, in brackets, its length and time
// strings, each event indented under its item. Every text is a configured string of the result
// as the generator wrote it (instruction, length, time, cumulative length); this only lays them
// out, so that directions read from the result tree and from the public result objects print
// alike.
//
//   std::vector<std::string> lines = FormatDirectionLines(texts, details);

#include <string>
#include <vector>

namespace rovadel::directions
{
// What one direction item says, by string type.
struct DirectionLineItem
{
    std::string instruction; // the general, departure or arrival string
    bool arrival = false;    // its instruction is an arrival's
    bool departure = false;  // the item is a departure
    bool continuation = false; // belongs to the item before it: indented, not numbered
    std::string length;      // empty when the item has no length string
    std::string time;        // empty when the item has no time string
    std::string cumulative;  // the cumulative length string
    std::string street;      // the street-name string (given in the complete generation mode)
    std::string maneuver;    // the public maneuver type name (tovuDMT...), for details
    double turnAngle = 0.0;  // degrees, for details
    std::vector<std::string> events;
};

struct DirectionLineTexts
{
    std::vector<std::string> summary; // one entry per summary line
    std::vector<DirectionLineItem> items;
};

// The lines. An item without an instruction is left out, and so is a numbered item without a
// length that is not an arrival (a departure or turn of no length, as between two stops at one
// place), except a departure that a maneuver at its own place follows (a route that starts on a
// ramp): every leg that goes anywhere begins with its departure. A left-out item takes no
// number. With details, each numbered line ends with its maneuver type, turn angle and
// cumulative length in square brackets.
std::vector<std::string> FormatDirectionLines(const DirectionLineTexts& texts, bool details);
} // namespace rovadel::directions
