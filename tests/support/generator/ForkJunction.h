#pragma once

// ForkJunction: one junction of a listed network for fork-side decisions. Element 0 comes from
// the south into junction J at (0, 0) heading north; every branch added leaves J at its bearing
// relative to straight on (negative to the left), and the branch added k-th is element k + 1.
// Distances are planar, in miles.
//
//   ForkJunction junction;
//   const std::uint32_t left = junction.Add(Branch(-20.0));
//   junction.Add(Branch(20.0));
//   std::uint32_t side = 0;
//   junction.Side(junction.incoming, left, side); // true, side 1 (left)

#include "core/CMyUnkWrap.h"
#include "generator/CForkRecognize.h"
#include "route/CDirShapeIm.h"
#include "route/CNetworkAttributeI.h"
#include "route/TurnGeometry.h"
#include "support/config/ListedNamesSetup.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PlanarCalculator.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{
inline constexpr double kForkPi = 3.141592653589793;

// The point length miles from the junction (0, 0) at compass bearing degrees.
inline SPointF64 Toward(double degrees, double length = 0.01)
{
    return {length * std::sin(degrees * kForkPi / 180.0),
            length * std::cos(degrees * kForkPi / 180.0)};
}

// One branch of the junction: its bearing relative to straight on (negative to the left) and
// its attributes.
struct Branch
{
    explicit Branch(double bearingIn = 0.0, std::int32_t groupIn = 1)
        : bearing(bearingIn), group(groupIn)
    {
    }

    double bearing;
    std::int32_t group;
    std::int32_t maneuverClass = 0;
    std::int32_t roadSplit = -1;
    std::u16string baseName;
    // When set, the shape leaves the junction at this bearing instead.
    double shapeBearing = -1000.0;
};

// Element 0 comes from the south into junction J at (0, 0); every branch leaves J. The element
// index of branch k is k + 1.
class ForkJunction
{
  public:
    explicit ForkJunction(std::int32_t incomingGroup = 1)
    {
        net = MakeMyUnk<FakeDirectionsNetwork>();
        from = net->AddAttribute(u"FROMAZIMUTH", kAttributeValueDouble);
        to = net->AddAttribute(u"TOAZIMUTH", kAttributeValueDouble);
        group = net->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
        shape = net->AddAttribute(u"SHAPE", kAttributeValueShape);
        sign = net->AddAttribute(u"SIGN_ID", kAttributeValueInteger);
        split = net->AddAttribute(u"ROAD_SPLIT_ID", kAttributeValueInteger);
        maneuverClass = net->AddAttribute(u"MANEUVERCLASS", kAttributeValueInteger);
        baseName = net->AddAttribute(u"BASE_NAME", kAttributeValueText);
        net->SetTables(CMyUnkPtr<CDistanceCalculatorI>(MakePlanarCalculator()));
        incoming = net->AddRecord(EdgeRecord(100));
        Describe(incoming, 0.0, 180.0, Branch(0.0, incomingGroup));
        net->SetShape(incoming, shape, Polyline({{0.0, -0.01}, {0.0, 0.0}}));
    }

    std::uint32_t Add(const Branch& branch)
    {
        const std::uint32_t e = net->AddRecord(EdgeRecord(200 + net->GetRecordCount()));
        Describe(e, std::fmod(branch.bearing + 360.0, 360.0), 0.0, branch);
        const double leaves = branch.shapeBearing > -999.0 ? branch.shapeBearing : branch.bearing;
        net->SetShape(e, shape, Polyline({{0.0, 0.0}, Toward(leaves)}));
        net->SetEdgeJunctions(e, kJunction, 2000 + e);
        net->SetAdjacencies(e, 0, {{incoming, kSouth}});
        branches.emplace_back(e, 2000 + e);
        net->SetAdjacencies(incoming, 1, branches);
        return e;
    }

    void Describe(std::uint32_t e, double fromAzimuth, double toAzimuth, const Branch& branch)
    {
        net->SetDouble(e, from, fromAzimuth);
        net->SetDouble(e, to, toAzimuth);
        net->SetInt(e, group, branch.group);
        net->SetInt(e, sign, -1);
        net->SetInt(e, split, branch.roadSplit);
        net->SetInt(e, maneuverClass, branch.maneuverClass);
        net->SetString(e, baseName, branch.baseName);
    }

    // The decision made as the fork recognizer makes it (1, 1, 1), or with other options.
    bool Side(std::uint32_t previous,
              std::uint32_t next,
              std::uint32_t& side,
              std::uint32_t referenceFrom = 1,
              std::uint32_t groupFilter = 1,
              std::uint32_t mergeTest = 1)
    {
        CMyUnkPtr<CDirectionsNetworkI> network(net);
        CMyUnkPtr<CForkRecognize> forks =
            MakeMyUnk<CForkRecognize>(network, names, MakeMyUnk<CRoadGroupHlp>(network),
                                      referenceFrom, groupFilter, mergeTest);
        return forks->GetForkSide(previous, next, side);
    }

    static constexpr std::uint32_t kJunction = 1000;
    static constexpr std::uint32_t kSouth = 999;

    CMyUnkPtr<FakeDirectionsNetwork> net;
    CMyUnkPtr<CNamesSetupI> names =
        MakeMyUnk<ListedNamesSetup>(std::vector<std::u16string>{u"NAME"});
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint32_t group = 0;
    std::uint32_t shape = 0;
    std::uint32_t sign = 0;
    std::uint32_t split = 0;
    std::uint32_t maneuverClass = 0;
    std::uint32_t baseName = 0;
    std::uint32_t incoming = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> branches;
};
} // namespace rovadel::test
