#include "route/TurnGeometry.h"

#include "core/AngleMath.h"
#include "route/ElementEvaluators.h"
#include "route/RouteMeasures.h"

#include <cmath>
#include <utility>

CRoadGroupHlp::CRoadGroupHlp(CMyUnkPtr<CDirectionsNetworkI> networkIn)
    : network(std::move(networkIn))
{
    if (network && network->FindAttribute(u"ROADGROUP", index))
        found = 1;
}

bool InitRoadGroupHelper(SRoadGroupRef& ref, const CMyUnkPtr<CDirectionsNetworkI>& network)
{
    ref.found = network && network->FindAttribute(u"ROADGROUP", ref.index) ? 1u : 0u;
    if (ref.found != 0 && ref.network.Get() != network.Get())
        ref.network = network;
    return ref.found != 0;
}

bool InitTurnAngleHelper(STurnAngleState& state, const CMyUnkPtr<CDirectionsNetworkI>& network)
{
    state.initialised = 0;
    if (!network || !network->FindAttribute(u"TURNANGLE", state.turnAngle) ||
        !network->FindAttribute(u"SHAPE", state.shape))
        return false;
    CMyUnkPtr<CDistanceCalculatorI> calculator;
    if (!network->GetTables(calculator) || !calculator)
        return false;
    state.toAzimuthFound = network->FindAttribute(u"TOAZIMUTH", state.toAzimuth) ? 1u : 0u;
    state.fromAzimuthFound = network->FindAttribute(u"FROMAZIMUTH", state.fromAzimuth) ? 1u : 0u;
    state.curveAngleFound = network->FindAttribute(u"CURVE_ANGLE", state.curveAngle) ? 1u : 0u;
    state.calculator = std::move(calculator);
    state.network = network;
    state.initialised = 1;
    state.running = 0;
    return true;
}

bool GetTurnAngleBetween(const STurnAngleState& state,
                         std::uint32_t a,
                         std::uint32_t b,
                         double& angle)
{
    if (state.initialised == 0 || state.toAzimuthFound == 0)
        return false;
    const double to = state.network->GetDoubleValue(a, state.toAzimuth);
    if (to == -1.0 || state.fromAzimuthFound == 0)
        return false;
    const double from = state.network->GetDoubleValue(b, state.fromAzimuth);
    if (from == -1.0)
        return false;
    angle = NormalizeAngle(from - to + 180.0, 0.0);
    return true;
}

void AccumulateTurnAngle(STurnAngleState& state, std::uint32_t i)
{
    if (state.initialised == 0)
        return;
    const std::int64_t turn = state.network->GetIntValue(i, state.turnAngle);
    state.running = static_cast<std::int32_t>((((state.running + turn) % 360) + 360) % 360);
    if (state.curveAngleFound != 0)
    {
        const double curve = std::trunc(state.network->GetDoubleValue(i, state.curveAngle));
        const std::int32_t whole =
            std::isfinite(curve) ? static_cast<std::int32_t>(std::fmod(curve, 360.0)) : 0;
        state.running = NormalizeAngleFrom(state.running + whole, 0.0);
    }
}

bool GetAzimuthAtDistance(const STurnAngleState& state,
                          std::uint32_t i,
                          double distance,
                          const CMyUnkPtr<CPathI>& path,
                          double& azimuth)
{
    if (state.initialised == 0 || !path)
        return false;
    SRouteLineContext context;
    context.network = state.network.Get();
    context.shapeAttribute = state.shape;
    context.distanceCalculator = state.calculator.Get();
    context.elementCount = path->GetElementCount();
    context.rangeStart = SPathPosition(0, 0.0);
    context.rangeEnd = SPathPosition(context.elementCount, 1.0);
    SPointF64 back;
    SPointF64 point;
    SPointF64 ahead;
    if (!FindRoutePointAtDistance(context, SPathPosition(i, 0.0), distance, back, point, ahead))
        return false;
    double bearing = 0.0;
    if (GetAzimuth(point, ahead, bearing, state.calculator.Get()))
        azimuth = bearing;
    return true;
}
