#pragma once

// Reading a solve's traversal result back through the host interfaces, for tests: one route as
// its sequence of junctions, edges and turns in travel order, with positions and accumulated
// costs.
//
//   auto route = ReadTraversedRoute(result, 1);
//   EXPECT_EQ(FormatTraversedRoute(route, {u"Length"}, names), "Stops:1 | a>b 0.5-1 (50) | b |
//   ...");

#include "host/solver/TraversalResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rovadel::test
{
struct TraversedElement
{
    char kind = 'J';       // 'J' junction, 'E' edge, 'T' turn
    std::int32_t id = 0;   // traversal-result id
    std::u16string source; // the traversal-result source's name, empty for source 0
    std::int32_t sourceOid = -1;
    std::int32_t eid = -1;
    double from = 0.0; // edges: positions along the source feature in travel order
    double to = 0.0;
    std::int32_t fromJunction = 0; // edges: junction ids; turns: edge ids
    std::int32_t toJunction = 0;
    std::map<std::u16string, double> cumul; // "Cumul_" fields by attribute name
};

// The elements of the route with object id routeId in travel order: from the route's first stop
// junction along the edges that leave each junction, with the turn taken onto each edge before
// it. Failures are reported with ADD_FAILURE and end the list.
std::vector<TraversedElement> ReadTraversedRoute(IUnknown* result, std::int32_t routeId);

// One line for a route: elements joined by " | ". A junction shows as "<source>:<oid>" for a
// stop, or by name (junctionName of its eid; "j<eid>" when the function is empty or answers
// nothing); an edge as "E<eid> <from>-<to>" with its positions to three decimals; a turn as
// "T<eid>"; each followed by the listed attributes' accumulated values in parentheses (two
// decimals, joined by "/").
std::string FormatTraversedRoute(const std::vector<TraversedElement>& route,
                                 const std::vector<std::u16string>& attributes,
                                 const std::function<std::string(std::int32_t)>& junctionName = {});
} // namespace rovadel::test
