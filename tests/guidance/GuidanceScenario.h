#pragma once

// One guidance scenario: a junction drawn as a small OpenStreetMap extract, the stops of a route
// over it, the mode, and the directions a traveller expects there. Run imports the extract with
// the real import, solves the route with the route command's solver and generates its directions
// with the shipped styles (agents/RouteDirections.h), and compares them with the expectation.
//
//   Scenario("fork of two streets", R"(
//                   c
//       a-----b
//                   d
//   )", 20)
//       .Way("ab", "highway=primary;name=Main Street")
//       .Way("bc", "highway=primary;name=North Road")
//       .Way("bd", "highway=primary;name=South Road")
//       .Stops({"ab", "bc"})
//       .Expect("Depart 'Main Street'; ForkLeft 'North Road'; Stop");
//
// The expectation lists every item in order, ";" between them: the maneuver type without its
// "tovuDMT" prefix (alternatives joined by "|", as "TurnLeft|SharpLeft"), then optionally the
// street name the item says in quotes ('North Road', exactly; '' for none), "#3" for the third
// exit of a roundabout ("#0" for none said), >'Berlin' for a signpost text the item says, and
// ~'then keep right' for words its text says.
// "Stop" is the arrival.

#include "agents/RouteDirections.h"

#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{
struct Scenario
{
    Scenario(std::string title, std::string drawing, double cellMeters)
        : name(std::move(title)), map(std::move(drawing)), cell(cellMeters)
    {
    }
    Scenario& Way(std::string nodes, std::string tags)
    {
        ways.emplace_back(std::move(nodes), std::move(tags));
        return *this;
    }
    Scenario& NodeTags(char node, std::string tags)
    {
        nodeTags.emplace_back(node, std::move(tags));
        return *this;
    }
    // A turn restriction (DrawnExtract::Restriction).
    Scenario& Restriction(std::string from, char via, std::string to, std::string kind)
    {
        restrictions.push_back({std::move(from), via, std::move(to), std::move(kind)});
        return *this;
    }
    // The stops, each a place of DrawnExtract::At ("ab" the midpoint of a and b).
    Scenario& Stops(std::vector<std::string> places)
    {
        stops = std::move(places);
        return *this;
    }
    Scenario& Walk()
    {
        walk = true;
        return *this;
    }
    // The language of the texts (a tag such as "de"); empty: en-US.
    Scenario& Language(std::string tag)
    {
        language = std::move(tag);
        return *this;
    }
    Scenario& Expect(std::string items)
    {
        expected = std::move(items);
        return *this;
    }

    struct SRestriction
    {
        std::string from;
        char via;
        std::string to;
        std::string kind;
    };

    std::string name;
    std::string map;
    double cell;
    std::vector<std::pair<std::string, std::string>> ways;
    std::vector<std::pair<char, std::string>> nodeTags;
    std::vector<SRestriction> restrictions;
    std::vector<std::string> stops;
    bool walk = false;
    std::string language;
    std::string expected;
};

struct ScenarioOutcome
{
    bool passed = false;
    // What differs (empty when passed), then the directions as they came out.
    std::string message;
    std::vector<std::string> lines;
};

// Imports, solves and directs the scenario and compares its items with the expectation.
ScenarioOutcome RunScenario(const Scenario& scenario);

// An item as the outcome lines show it: type, street, exit and signpost texts, then the text.
std::string DescribeItem(const directions::DirectionsItem& item);
} // namespace rovadel::test
