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
