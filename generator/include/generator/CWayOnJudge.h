#pragma once

// CWayOnJudge: the ways on at the junction between two consecutive route elements, as a traveller
// arriving there sees them, and whether the route's way is the obvious one, the way a traveller
// takes without being told. The ways are the edges that leave the junction and that the solve's
// restrictions let the mode enter, the way back along the arrival excepted; each has its angle off
// straight ahead (degrees in [-180, 180), positive to the right), its road group and its name.
// Angles are read along the first 10 m of each way and the last 10 m of the arrival where the
// network gives shapes (as a driver sees the road ahead), else from the azimuths: the first
// vertex of a road that curves round a small loop or a splitter island says little of where it
// leads. Each way's heading 50 m along it is read too: a way that by then heads more than 90
// degrees off straight ahead turns back (a U-turn link to the other carriageway, a turning loop,
// a hairpin) and is no branch of a fork, wherever its first metres point.
//
// The route's way is obvious when it bends at most maxBend degrees off straight ahead and every
// other way is one of:
//   - far off its line: at least farOff degrees further from straight ahead than the route's;
//   - minor: a road of a lower group (a walkway beside a street, a ramp beside a highway, a
//     street beside a main road), or an unnamed way of the route's group where the route's is
//     named (a service road, a drive), at least minorMargin degrees further from straight ahead
//     than the route's (by default anywhere);
//   - a road of another name where the route keeps the name it arrived on, at least nameMargin
//     degrees further from straight ahead than the route's.
// So a street that bends past a side street, or goes on past a service road, is said nothing;
// a turn at a T, a fork of two like roads and a bend where a like road goes straight on are
// decisions. The judge also tells whether another road joins the route there (a merge).
//
//   CMyUnkPtr<CWayOnJudge> judge = MakeMyUnk<CWayOnJudge>(network, namesSetup);
//   if (judge->Read(i - 1, i) && judge->IsObvious(SObviousRule{})) ...   // nothing to say
//
// One caller at a time: the ways are working storage of the last Read. A Read of the same
// elements as the last one, while the network's answers stamp stays the same, answers from that
// Read, so the rule nodes and recognizers that ask about one junction in a run can share a judge.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CShapeF64I.h"

#include <cstdint>
#include <vector>

class CDirectionsNetworkI;
class CDistanceCalculatorI;
class CMyUnknownI;
class CNamesSetupI;

struct SWayOn
{
    std::uint32_t element = 0;
    // Degrees off straight ahead, [-180, 180), positive to the right.
    double angle = 0.0;
    // The way's heading over its 40th to 50th metre (its last 10 m where it is shorter), in
    // degrees off straight ahead; angle where the shape is unknown.
    double onward = 0.0;
    std::int32_t group = -1;
    std::uint32_t isRoute = 0;
    // The junction at the way's far end.
    std::uint32_t far = 0;

    // Whether the way heads back 50 m on: a U-turn link or a loop, no way on ahead.
    bool TurnsBack() const noexcept;
};

struct SObviousRule
{
    double maxBend = 60.0;
    double farOff = 45.0;
    double nameMargin = 20.0;
    // Below any angle difference: a minor way passes wherever it lies.
    double minorMargin = -360.0;
};

class CWayOnJudge
{
  public:
    CWayOnJudge(CMyUnkPtr<CDirectionsNetworkI> network, const CMyUnkPtr<CNamesSetupI>& names);
    CWayOnJudge(const CWayOnJudge&) = delete;
    CWayOnJudge& operator=(const CWayOnJudge&) = delete;

    // Reads the ways on between route elements previous and next. False when the network lacks
    // the azimuths, previous ends inside its edge or next starts inside its own (no junction),
    // a bearing at the junction is unknown, or next is not among the ways. previous is a route
    // element (its arrival bearing may be read back over the elements before it) unless
    // alongRoute is false. With routeCount, the route's element count, the route's own way on
    // is read over the first 10 m of the route from the junction where next is at most 5 m long,
    // on over the elements after it (a side street crossed at two nodes a few metres apart).
    bool Read(std::uint32_t previous,
              std::uint32_t next,
              bool alongRoute = true,
              std::uint32_t routeCount = 0);
    // The ways of the last Read that answered true, the route's first.
    const CMyVector<SWayOn>& Ways() const noexcept { return m_ways; }
    // The name the route arrived on at the last Read.
    const CMyString& ArrivalName() const noexcept { return m_arrivalName; }
    // Whether the route's way of the last Read is the obvious way on.
    bool IsObvious(const SObviousRule& rule);
    // Whether any way of the last Read is the obvious way on (the route's or another).
    bool HasObviousWay(const SObviousRule& rule);
    // Whether another road joins the route at the junction of the last Read: a road that leads
    // into the route's way on and is itself no way on (a one-way road into the junction), the
    // arrival apart.
    bool IsJoined();
    // Whether another way on of the last Read (not the route's, not one that turns back) leads
    // within miles to a junction where a roundabout's ring begins or ends: the other leg of an
    // arm that splits a few metres before the ring.
    bool OtherWayReachesRoundabout(double miles);
    // Whether the route's way of the last Read goes on between ways of a higher road group than
    // its own (GroupRank), at least one to each side: a footway over a road, the road crossed.
    bool CrossesRoad() const;

    // How a road group ranks for minor ways: higher is more important.
    static std::int32_t GroupRank(std::int32_t group) noexcept;

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CWayOnJudge();

  private:
    CMyString NameOf(std::uint32_t element) const;
    // The element's shape into m_points; false (none) without a polyline of two points.
    bool ReadShape(std::uint32_t element);
    // Walks m_points from start through index first on by step until m_walked reaches target
    // (miles): the point there, else the last point; false when a distance cannot be measured.
    // With legs, walks of the same start, first and step share their legs' lengths: those the
    // list holds are taken from it, the others measured into it.
    bool PointAlong(const SPointF64& start,
                    std::int32_t first,
                    std::int32_t step,
                    double target,
                    SPointF64& point,
                    std::vector<double>* legs = nullptr);
    // The bearing of an element leaving its start, read over its first 10 m, and its heading
    // over its 40th to 50th metre (onward; bearing where the element is no longer than 10 m).
    bool LeavingBearings(std::uint32_t element, double& bearing, double& onward);
    // The bearing the route arrives with at the end of previous, read over the last 10 m, back
    // over the route's elements before it when alongRoute.
    bool ArrivalBearing(std::uint32_t previous, bool alongRoute, double& bearing);
    // The bearing the route leaves with at the start of next, read over the first 10 m, on over
    // the route's elements after it below routeCount; false where next is longer than 5 m.
    bool RouteLeavingBearing(std::uint32_t next, std::uint32_t routeCount, double& bearing);
    bool IsObviousWay(std::int32_t index, const SObviousRule& rule);
    // The name of way k of the last Read, read when a test first asks: most ways lie too far off
    // the route's line for their names to matter, and a side road's name is a read of its rows.
    const CMyString& WayName(std::int32_t k);
    bool
    ReadWays(std::uint32_t previous, std::uint32_t next, bool alongRoute, std::uint32_t routeCount);

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_fromAzimuth = 0;
    std::uint32_t m_toAzimuth = 0;
    std::uint32_t m_roadGroup = 0;
    std::uint32_t m_length = 0;
    bool m_hasLength = false;
    std::uint32_t m_name = 0;
    bool m_azimuths = false;
    bool m_hasRoadGroup = false;
    bool m_hasName = false;
    std::uint32_t m_shape = 0;
    bool m_hasShape = false;
    CMyUnkPtr<CDistanceCalculatorI> m_calculator;
    CMyVector<SPointF64> m_points;
    std::vector<double> m_legs;
    double m_walked = 0.0;
    CMyVector<SWayOn> m_ways;
    // The names of m_ways, each valid once its flag is set.
    CMyVector<CMyString> m_wayNames;
    CMyVector<std::uint8_t> m_wayNamesRead;
    CMyString m_arrivalName;
    // IsObvious's answers for the ways of the last Read: the rules of several tests are asked
    // of one junction in turn.
    struct SObviousAnswer
    {
        SObviousRule rule;
        bool answer = false;
    };
    SObviousAnswer m_obvious[4];
    std::uint32_t m_obviousCount = 0;
    std::uint32_t m_previous = 0;
    std::uint32_t m_next = 0;
    // The last Read: its elements, its answer and the network's stamp then (0: none kept).
    struct SLastRead
    {
        std::uint64_t stamp = 0;
        std::uint32_t previous = 0;
        std::uint32_t next = 0;
        bool alongRoute = false;
        bool answer = false;
        std::uint32_t routeCount = 0;
    } m_lastRead;
};
