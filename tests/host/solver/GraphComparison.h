/*
 * Builds graph settings from a network's attributes and checks solver graphs in two ways: one
 * against another, and one against strong pieces worked out afresh from its open edges. The
 * settings decide which costs and restrictions a graph carries and in what order, so graphs to be
 * compared need the same ones. The checks only read the graphs. Their ASSERT macros leave just the
 * helper they stand in, so a test that must stop after a failure has to check for it itself.
 */
#pragma once

// Comparing two solver graphs of one network, read two ways, in tests.

#include "host/NetworkIds.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "platform/com/ComPtr.h"
#include "solver/SolveInputs.h"
#include "solver/SolverGraph.h"
#include "solver/StrongPieces.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::solver::test
{
// The settings of a graph of an imported network: impedance "Minutes", every cost, the rule
// restrictionOf(name, id) gives each restriction (none where it gives none) and, with roadClass,
// the road-class descriptor.
template <typename RestrictionOf>
GraphSettings NetworkGraphSettings(INetworkDataset* dataset, RestrictionOf restrictionOf,
                                   bool roadClass)
{
    GraphSettings settings;
    std::int32_t count = 0;
    Check(dataset->get_AttributeCount(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<INetworkAttribute> attribute;
        Check(dataset->get_Attribute(i, attribute.Put()));
        std::int32_t usage = 0;
        std::int32_t id = 0;
        std::int32_t units = 0;
        BSTR name = nullptr;
        Check(attribute->get_UsageType(&usage));
        Check(attribute->get_ID(&id));
        Check(attribute->get_Units(&units));
        Check(attribute->get_Name(&name));
        // The text is taken into a string of its own before the BSTR is freed, since the
        // comparisons and rules below still use it.
        const std::u16string text = TextOf(name);
        SysFreeString(name);
        if (usage == kUsageCost)
        {
            // Rules are appended in attribute order, and a cost is later addressed by its position
            // in this list, not by its attribute id.
            settings.costs.push_back(CostRule{text, id, units});
            if (text == osm::kTimeAttribute)
                settings.impedanceId = id;
        }
        else if (usage == kUsageRestriction)
        {
            // A restriction without a rule takes no place in the list, so positions here can
            // differ from the order of the network's restrictions.
            if (const std::optional<RestrictionRule> rule = restrictionOf(text, id))
                settings.restrictions.push_back(*rule);
        }
        else if (usage == kUsageDescriptor && roadClass && text == u"RoadClass")
            settings.roadClassId = id;
    }
    return settings;
}

// With restricted, every restriction (prohibiting, but "Walking" avoided at 2.5 times the
// impedance, so that scaled impedances show); and the road-class descriptor.
inline GraphSettings AllCostsSettings(INetworkDataset* dataset, bool restricted)
{
    return NetworkGraphSettings(
        dataset,
        [restricted](const std::u16string& name, std::int32_t id) -> std::optional<RestrictionRule>
        {
            if (!restricted)
                return std::nullopt;
            // "Walking" becomes a rule that does not prohibit, with factor 2.5; a name such as
            // "Oneway" becomes a prohibiting one with factor 1.0.
            return RestrictionRule{name, id, name != u"Walking", name == u"Walking" ? 2.5 : 1.0};
        },
        true);
}

// Two graphs of one network agree in every edge, value, flag, junction, turn and piece.
inline void ExpectSameGraph(const SolverGraph& direct, const SolverGraph& query)
{
    ASSERT_EQ(direct.EdgeCount(), query.EdgeCount());
    // Both counts come from the first graph and index into both, so position k or r must stand for
    // the same attribute in each.
    const std::size_t costs = direct.Settings().costs.size();
    const std::size_t restrictions = direct.Settings().restrictions.size();
    // Edge ids run from 1 to the count inclusive, unlike turns, which are numbered from 0 below.
    for (std::int32_t eid = 1; eid <= direct.EdgeCount(); ++eid)
    {
        SCOPED_TRACE(testing::Message() << "edge " << eid);
        const GraphEdge& a = direct.Edge(eid);
        const GraphEdge& b = query.Edge(eid);
        ASSERT_EQ(a.sourceId, b.sourceId);
        ASSERT_EQ(a.oid, b.oid);
        ASSERT_EQ(a.fromPosition, b.fromPosition);
        ASSERT_EQ(a.toPosition, b.toPosition);
        ASSERT_EQ(a.fromJunction, b.fromJunction);
        ASSERT_EQ(a.toJunction, b.toJunction);
        // Equal sizes are required before the loop, which indexes both point lists by the length
        // of the first.
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t i = 0; i < a.points.size(); ++i)
        {
            ASSERT_EQ(a.points[i].X, b.points[i].X);
            ASSERT_EQ(a.points[i].Y, b.points[i].Y);
        }
        // Values are compared exactly, without a tolerance: both ways of reading must give the
        // same doubles, not merely close ones.
        ASSERT_EQ(direct.Cumulated(eid), query.Cumulated(eid));
        for (const bool along : {true, false})
        {
            const std::int32_t d = SolverGraph::Directed(eid, along);
            ASSERT_EQ(direct.Impedance(d), query.Impedance(d));
            ASSERT_EQ(direct.Head(d), query.Head(d));
            ASSERT_EQ(direct.Tail(d), query.Tail(d));
            for (std::size_t k = 0; k < costs; ++k)
                ASSERT_EQ(direct.Cost(d, k), query.Cost(d, k));
            for (std::size_t r = 0; r < restrictions; ++r)
                ASSERT_EQ(direct.Restricted(d, r), query.Restricted(d, r));
        }
        // Piece numbers themselves must match here, so both graphs have to number their pieces
        // alike; the check further down allows any numbering.
        ASSERT_EQ(direct.PieceOf(eid), query.PieceOf(eid));
        ASSERT_EQ(direct.PieceEdges(direct.PieceOf(eid)), query.PieceEdges(query.PieceOf(eid)));
        ASSERT_EQ(direct.MainPiece(direct.PieceOf(eid)), query.MainPiece(query.PieceOf(eid)));
        // The ends were found equal above, so one junction id serves for both graphs. A junction
        // shared by several edges is simply compared again.
        for (const std::int32_t j : {a.fromJunction, a.toJunction})
        {
            const GraphJunction& ja = direct.Junction(j);
            const GraphJunction& jb = query.Junction(j);
            ASSERT_EQ(ja.sourceId, jb.sourceId);
            ASSERT_EQ(ja.oid, jb.oid);
            ASSERT_EQ(ja.degree, jb.degree);
            ASSERT_EQ(ja.point.X, jb.point.X);
            ASSERT_EQ(ja.point.Y, jb.point.Y);
        }
    }
    ASSERT_EQ(direct.TurnCount(), query.TurnCount());
    for (std::int32_t t = 0; t < direct.TurnCount(); ++t)
    {
        SCOPED_TRACE(testing::Message() << "turn " << t);
        const GraphTurn& a = direct.Turn(t);
        const GraphTurn& b = query.Turn(t);
        // EXPECT lets a turn report all its differing fields at once, where an edge stops at its
        // first difference.
        EXPECT_EQ(a.eid, b.eid);
        EXPECT_EQ(a.sourceId, b.sourceId);
        EXPECT_EQ(a.oid, b.oid);
        EXPECT_EQ(a.prohibited, b.prohibited);
        EXPECT_EQ(a.impedance, b.impedance);
        EXPECT_EQ(a.costs, b.costs);
        EXPECT_EQ(a.flags, b.flags);
    }
}

// The graph's pieces are those Tarjan's walk finds over every open directed edge, junction by
// junction: the same junctions share a piece, an edge lies on the piece of its ends when it is
// open and they share one (else on none), with the same edge counts and main pieces.
inline void ExpectPiecesOfEveryOpenEdge(const SolverGraph& graph)
{
    const std::int32_t junctions = graph.JunctionCount();
    // Junction numbers 0 to the count inclusive need one slot each, and one more closes the last
    // range.
    std::vector<std::int32_t> starts(static_cast<std::size_t>(junctions) + 2, 0);
    std::vector<std::int32_t> open;
    for (std::int32_t d = 0; d < 2 * graph.EdgeCount(); ++d)
        if (graph.Impedance(d) < kInfinity)
        {
            open.push_back(d);
            // Counting one slot past the tail lets the running sum turn counts into range starts.
            // With two junctions and open edges leaving 1, 2 and 1, the slots hold 0, 0, 2, 1 and
            // become 0, 0, 2, 3: junction 1 owns heads 0 and 1, junction 2 owns head 2.
            ++starts[static_cast<std::size_t>(graph.Tail(d)) + 1];
        }
    for (std::size_t j = 1; j < starts.size(); ++j)
        starts[j] += starts[j - 1];
    std::vector<std::int32_t> heads(open.size());
    // A copy serves as the write positions, because filling moves them forward while the piece
    // search still needs the original starts.
    std::vector<std::int32_t> fill(starts.begin(), starts.end() - 1);
    for (const std::int32_t d : open)
        heads[static_cast<std::size_t>(fill[static_cast<std::size_t>(graph.Tail(d))]++)] =
            graph.Head(d);
    const std::vector<std::int32_t> expected =
        StrongPieces(static_cast<std::size_t>(junctions) + 1, starts, heads);
    // One piece of the graph's for each expected piece, and no two for one.
    std::map<std::int32_t, std::int32_t> toGraph;
    // Two maps are needed: the first catches a piece the graph split, this one catches two it
    // merged. If the expected pieces are 0, 0, 1 and the graph says 5, 5, 5, only this map fails,
    // at the third junction.
    std::map<std::int32_t, std::int32_t> fromGraph;
    for (std::int32_t j = 0; j <= junctions; ++j)
    {
        SCOPED_TRACE(testing::Message() << "junction " << j);
        const std::int32_t mine = graph.JunctionPiece(j);
        const std::int32_t theirs = expected[static_cast<std::size_t>(j)];
        // emplace keeps an entry that is already there and returns it, so the first junction of a
        // piece records the pairing and later ones are held to it.
        ASSERT_EQ(mine, toGraph.emplace(theirs, mine).first->second);
        ASSERT_EQ(theirs, fromGraph.emplace(mine, theirs).first->second);
    }
    std::map<std::int32_t, std::int32_t> edgesOf;
    for (std::int32_t eid = 1; eid <= graph.EdgeCount(); ++eid)
    {
        const GraphEdge& e = graph.Edge(eid);
        const std::int32_t p = expected[static_cast<std::size_t>(e.fromJunction)];
        // An edge counts once, however many of its directions are open. A one-way edge into a dead
        // end joins two different pieces and counts for neither.
        if (graph.Traversable(eid) && p == expected[static_cast<std::size_t>(e.toJunction)])
            ++edgesOf[p];
    }
    std::int32_t largest = 0;
    for (const auto& [piece, edges] : edgesOf)
        largest = std::max(largest, edges);
    // A second pass is needed because whether a piece is a main one depends on the largest count,
    // known only after all edges are counted.
    for (std::int32_t eid = 1; eid <= graph.EdgeCount(); ++eid)
    {
        SCOPED_TRACE(testing::Message() << "edge " << eid);
        const GraphEdge& e = graph.Edge(eid);
        const std::int32_t p = expected[static_cast<std::size_t>(e.fromJunction)];
        const bool on =
            graph.Traversable(eid) && p == expected[static_cast<std::size_t>(e.toJunction)];
        ASSERT_EQ(on ? graph.JunctionPiece(e.fromJunction) : -1, graph.PieceOf(eid));
        if (!on)
            continue;
        ASSERT_EQ(edgesOf[p], graph.PieceEdges(graph.PieceOf(eid)));
        // A piece is a main one when it reaches the size limit or ties for the largest. With
        // counts 7, 7 and 3, all below the limit, both pieces of 7 are main and the piece of 3 is
        // not.
        ASSERT_EQ(edgesOf[p] >= SolverGraph::kSmallPieceEdges || edgesOf[p] == largest,
                  graph.MainPiece(graph.PieceOf(eid)));
    }
}

} // namespace rovadel::host::solver::test
