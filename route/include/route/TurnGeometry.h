#pragma once

// Road groups and turn geometry for the recognizers, facts and tokens: structures that look the
// attributes they need up once by name and then read values by index through the directions
// network. Angles: 0 straight on, clockwise positive, degrees.
//
//   STurnAngleState turns;
//   if (InitTurnAngleHelper(turns, network))
//   {
//       double angle = 0.0;
//       if (GetTurnAngleBetween(turns, 3, 4, angle)) ...
//   }

#include "core/CMyUnkPtr.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CPathI.h"

#include <cstdint>

// The road group of a network's elements, looked up once ("ROADGROUP"). Users read it as
// GetIntValue of the index, and only when found is set.
class CRoadGroupHlp
{
  public:
    explicit CRoadGroupHlp(CMyUnkPtr<CDirectionsNetworkI> network);
    CRoadGroupHlp(const CRoadGroupHlp&) = delete;
    CRoadGroupHlp& operator=(const CRoadGroupHlp&) = delete;

    CMyUnkPtr<CDirectionsNetworkI> network;
    std::uint32_t index = 0;
    std::uint32_t found = 0;

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRoadGroupHlp() = default;
};

struct SRoadGroupRef
{
    CMyUnkPtr<CDirectionsNetworkI> network;
    std::uint32_t index = 0;
    std::uint32_t found = 0;
};

// Looks "ROADGROUP" up into ref; when found and ref holds another network, takes network in.
// Answers the found flag.
bool InitRoadGroupHelper(SRoadGroupRef& ref, const CMyUnkPtr<CDirectionsNetworkI>& network);

struct STurnAngleState
{
    CMyUnkPtr<CDirectionsNetworkI> network;
    CMyUnkPtr<CDistanceCalculatorI> calculator;
    std::uint32_t initialised = 0;
    std::uint32_t fromAzimuth = 0;
    std::uint32_t toAzimuth = 0;
    std::uint32_t turnAngle = 0;
    std::uint32_t shape = 0;
    std::uint32_t curveAngle = 0;
    std::uint32_t fromAzimuthFound = 0;
    std::uint32_t toAzimuthFound = 0;
    std::uint32_t curveAngleFound = 0;
    // Accumulated turning in whole degrees, [0, 360).
    std::int32_t running = 0;
};

// Looks the turn attributes up: false (not initialised) when "TURNANGLE" or "SHAPE" is missing or
// the network gives no distance calculator; missing azimuths or CURVE_ANGLE only clear their
// found flags.
bool InitTurnAngleHelper(STurnAngleState& state, const CMyUnkPtr<CDirectionsNetworkI>& network);

// The turn from element a into element b, FROMAZIMUTH(b) - TOAZIMUTH(a) + 180 in [0, 360): false
// when the state is not initialised, an azimuth attribute is missing or either bearing is -1.
bool GetTurnAngleBetween(const STurnAngleState& state,
                         std::uint32_t a,
                         std::uint32_t b,
                         double& angle);

// Adds element i's TURNANGLE and then, when present, its CURVE_ANGLE (truncated) to the running
// angle, kept in [0, 360). Does nothing on a state that is not initialised.
void AccumulateTurnAngle(STurnAngleState& state, std::uint32_t i);

// The bearing of the route line from the start of element i to the point distance miles ahead
// (FindRoutePointAtDistance over the whole path), measured at the ground's local scale. False,
// leaving azimuth alone, when the walk answers false (always on element 0: nothing lies behind
// the route's start) or the state is not initialised. The walk's failures pass through.
bool GetAzimuthAtDistance(const STurnAngleState& state,
                          std::uint32_t i,
                          double distance,
                          const CMyUnkPtr<CPathI>& path,
                          double& azimuth);
