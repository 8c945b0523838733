#pragma once

// A distance calculator for tests: the plain Euclidean distance of the coordinates, taken as
// miles, that can be told to fail.

#include "core/CMyUnkWrap.h"
#include "route/CDistanceCalculatorI.h"

#include <cmath>

class PlanarCalculator : public CDistanceCalculatorI
{
  public:
    bool GetDistance(const SPointF64& a, const SPointF64& b, double& miles) override
    {
        ++calls;
        if (fail)
            return false;
        miles = std::hypot(a.x - b.x, a.y - b.y);
        return true;
    }

    bool fail = false;
    int calls = 0;
};

inline CMyUnkPtr<PlanarCalculator> MakePlanarCalculator() { return MakeMyUnk<PlanarCalculator>(); }

// A calculator over longitude and latitude in degrees that measures on the ground: an east-west
// offset counts the cosine of the mean latitude of the two points.
class GroundDegreesCalculator : public CDistanceCalculatorI
{
  public:
    bool GetDistance(const SPointF64& a, const SPointF64& b, double& miles) override
    {
        const double east = (a.x - b.x) * std::cos((a.y + b.y) / 2.0 * 3.141592653589793 / 180.0);
        miles = std::hypot(east, a.y - b.y) * 68.35142574860346;
        return true;
    }
};
