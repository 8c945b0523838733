#pragma once

// The one way shapes are measured: the planar distance in miles between two points of the network's
// spatial reference.

#include "core/CMyUnknown.h"
#include "route/CShapeF64I.h"

class CDistanceCalculatorI
{
  public:
    virtual ~CDistanceCalculatorI() = default;

    // The distance from a to b in miles: true; false when it cannot be measured.
    virtual bool GetDistance(const SPointF64& a, const SPointF64& b, double& miles) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDistanceCalculatorI() = default;
    CDistanceCalculatorI(const CDistanceCalculatorI&) = default;
    CDistanceCalculatorI& operator=(const CDistanceCalculatorI&) = default;
};
