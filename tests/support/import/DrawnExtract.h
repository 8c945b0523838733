#pragma once

// DrawnExtract: an OpenStreetMap extract drawn as an ASCII map, for tests that import, route and
// direct over small junctions as a user's extract would be. Every letter or digit of the map is
// a node, on a grid of a given cell size in metres (x grows east, y north, the map's last line at
// y = 0), placed east and north of 10 E, 50 N. Ways list their nodes in order with their tags;
// nodes may carry tags; turn restrictions name their from node pair, via node and to node pair.
//
//   DrawnExtract extract(R"(
//       a---b---c
//           |
//           d
//   )", 10.0);
//   extract.Way("abc", "highway=primary;name=Main Street");
//   extract.Way("bd", "highway=residential;name=Side Road;oneway=yes");
//   extract.Restriction("ab", 'b', "bd", "no_right_turn");
//   const std::string osm = extract.WriteOsm(folder / "extract.osm");
//   StopPoint start = extract.At("ab");   // longitude and latitude of the midpoint of a-b
//
// Tags are "key=value" pairs separated by ";" (a value may hold blanks and "=").

#include "host/import/NetworkRoute.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::test
{
class DrawnExtract
{
  public:
    DrawnExtract(std::string_view map, double cellMeters);

    DrawnExtract& Way(std::string_view nodes, std::string_view tags);
    DrawnExtract& NodeTags(char node, std::string_view tags);
    // A turn restriction relation from the way of the node pair from, over the node via, onto
    // the way of the node pair to (each pair two consecutive nodes of one way).
    DrawnExtract& Restriction(std::string_view from,
                              char via,
                              std::string_view to,
                              std::string_view restriction);

    // Writes the extract as OSM XML; answers the file's path as text.
    std::string WriteOsm(const std::filesystem::path& file) const;

    // A place in longitude and latitude: "a" the node a, "ab" the midpoint of a and b, "ab:0.25"
    // a quarter of the way from a to b. Throws std::invalid_argument for a node not on the map.
    host::osm::StopPoint At(std::string_view where) const;
    // The same in metres east and north of the map's origin.
    std::pair<double, double> Meters(std::string_view where) const;

    bool Has(char node) const { return m_nodes.count(node) != 0; }

  private:
    struct SWay
    {
        std::string nodes;
        std::vector<std::pair<std::string, std::string>> tags;
    };
    struct SRestriction
    {
        std::string from;
        char via;
        std::string to;
        std::string restriction;
    };

    static std::vector<std::pair<std::string, std::string>> ParseTags(std::string_view tags);
    // The index of the way whose nodes hold the pair in order or reversed.
    std::size_t WayOf(std::string_view pair) const;
    const std::pair<double, double>& Node(char name) const;

    std::map<char, std::pair<double, double>> m_nodes;
    std::map<char, std::vector<std::pair<std::string, std::string>>> m_nodeTags;
    std::vector<SWay> m_ways;
    std::vector<SRestriction> m_restrictions;
};
} // namespace rovadel::test
