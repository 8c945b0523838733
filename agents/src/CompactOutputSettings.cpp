// The output settings of compact directions: the network's element-geometry mode, the measures,
// and the Z and XY resolutions and reduction tolerance, prepared once per preparation of the solve
// data.

#include "agents/CDirAgentCore.h"
#include "agents/CompactResultBuilding.h"
#include "agents/RowValues.h"
#include "agents/SolveDataPreparation.h"
#include "core/ThreadLocale.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "platform/com/AutomationOwners.h"
#include "platform/qm/RegString.h"

#include <algorithm>
#include <cmath>
#include <limits>

using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;
using namespace rovadel::host;

namespace
{
// 2/1609 of a mile (two metres): the coarsest step compact geometry is drawn with.
constexpr double kCoarsestStepMiles = 0.001243008079552517;
// 0.1 mile in miles per 1609 (0.1 / 1609): the M step of length measures per unit factor.
constexpr double kLengthMeasureStep = 6.215040397762585e-05;
// The M step of time measures before SetupRouteMeasures divides it by the unit factor: a factor of
// 1 leaves 0.01, a factor of 60 gives about 0.000167.
constexpr double kTimeMeasureStep = 0.01;
// A coordinate is stored as a 32-bit count of XY steps.
constexpr double kCoordinateSteps = 2147483647.0;

// The output shape the solver reports through the face of its kind into kind, the read's answer
// into last; a solver without that face changes neither.
template <class Kind> void ReadOutputShape(IUnknown* solver, std::int32_t& kind, HRESULT& last)
{
    ComPtr<Kind> face;
    // last is written only when the face exists, so of several faces the one asked last decides
    // it, and an earlier failure is replaced by a later success.
    if (SUCCEEDED(solver->QueryInterface(IidOf<Kind>(), face.PutVoid())) && face)
        last = face->get_OutputLines(&kind);
}

// The output reference asked for its spatial-reference face; null without one.
HRESULT OutputReference(ISpatialReference* output, ComPtr<ISpatialReference>& reference)
{
    reference.Reset();
    // No output reference is an ordinary case and answers S_OK with a null reference; callers must
    // not take S_OK to mean that there is one.
    if (output == nullptr)
        return S_OK;
    return output->QueryInterface(IidOf<ISpatialReference>(), reference.PutVoid());
}

// The distance that draws the geometry: the solver's output precision d1, or the coarsest step
// d2 when no precision is set or it is finer than that step; both in the units of reference.
HRESULT ChooseDistance(ISolverOutputPrecision& precision,
                       ISolverDistanceConversion& conversion,
                       ISpatialReference* reference,
                       double* distance)
{
    double d1 = 0.0;
    double d2 = 0.0;
    // The same reference goes to both solver calls, so d1 and d2 are in one unit and can be
    // compared. ComputeXYResolution also calls this with a null reference, for the reduction
    // tolerance.
    HRESULT hr = precision.GetOutputPrecision(reference, &d1);
    if (FAILED(hr))
        return hr;
    // A VT_R8 variant owns no memory, so it needs no clearing on the early returns.
    VARIANT step;
    VariantInit(&step);
    step.vt = VT_R8;
    step.dblVal = kCoarsestStepMiles;
    if (FAILED(hr = conversion.ConvertDistance(step, kUnitsMiles, reference, &d2)))
        return hr;
    // Only the type of the setting counts: VT_NULL means that no precision is set, and d2 is taken
    // whatever d1 holds. Otherwise the smaller distance wins: with d2 = 2, a d1 of 5 gives 2 and a
    // d1 of 0.5 gives 0.5.
    VariantOwner setting;
    if (FAILED(hr = conversion.get_OutputPrecision(setting.Put())))
        return hr;
    *distance = (setting->vt == VT_NULL || d2 < d1) ? d2 : d1;
    return S_OK;
}
} // namespace

// Writes only the mode, and only once every step has succeeded. PrepareCompactOutputSettings does
// not read the mode itself but goes by the one in the settings it is given, so this has to run on
// them first.
HRESULT ReadElementGeometryMode(CDirAgentCore& core, SCompactOutputSettings& settings)
{
    ComPtr<ISolverContext> context;
    HRESULT hr = GetSolverContext(core, context);
    if (FAILED(hr))
        return hr;
    ComPtr<INetworkQuery> query;
    if (FAILED(hr = context->get_NetworkQuery(query.Put())))
        return hr;
    ComPtr<INetworkElementGeometryMode> mode;
    if (!query || FAILED(query.As(mode)) || !mode)
        return E_NOINTERFACE;
    VARIANT_BOOL use = VARIANT_FALSE;
    if (FAILED(hr = mode->get_UseElementGeometry(&use)))
        return hr;
    // Any nonzero answer is stored as VARIANT_TRUE, so the field holds just the two standard
    // values.
    settings.ElementGeometryMode = use != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Works on a copy of the settings and writes it back at the end. The element-geometry mode comes
// in with that copy and steers both the Z and the XY resolution.
HRESULT PrepareCompactOutputSettings(CDirAgentCore& core, SCompactOutputSettings& settings)
{
    ComPtr<ISolverContext> context;
    HRESULT hr = GetSolverContext(core, context);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> solver;
    // A solver that cannot be had always answers E_FAIL, while the context and dataset calls hand
    // on their own error.
    if (FAILED(context->get_Solver(solver.Put())) || !solver)
        return E_FAIL;
    ComPtr<INetworkDataset> dataset;
    if (FAILED(hr = context->get_NetworkDataset(dataset.Put())))
        return hr;
    // Computed aside, so that a failing step leaves the settings of the last preparation whole.
    SCompactOutputSettings prepared = settings;
    // The measures come first because SetupRouteMeasures also rejects a null dataset, which the
    // later extent computation needs as well.
    if (FAILED(hr = SetupRouteMeasures(solver.Get(), dataset.Get(), prepared)) ||
        FAILED(hr = ComputeZResolution(context.Get(), core.OutputSpatialReference.Get(), prepared)))
        return hr;
    if (prepared.ElementGeometryMode == VARIANT_FALSE)
        hr = ComputeXYResolution(solver.Get(), dataset.Get(), core.OutputSpatialReference.Get(),
                                 prepared);
    else
    {
        // With element geometry the solver's precision is not asked: the XY step is the finest one
        // that still fits the extent into 32 bits. A largest coordinate of 20,000,000 gives about
        // 0.0093. ReductionTolerance keeps its earlier value, which BuildCompactDirectionGeometry
        // ignores in this mode.
        ComPtr<ISpatialReference> output;
        double extent = 0.0;
        if (SUCCEEDED(hr = OutputReference(core.OutputSpatialReference.Get(), output)) &&
            SUCCEEDED(hr = MaxAbsExtentCoordinate(dataset.Get(), output.Get(), &extent)))
            prepared.XYResolution = extent / kCoordinateSteps;
    }
    if (FAILED(hr))
        return hr;
    settings = std::move(prepared);
    return S_OK;
}

// Decides whether routes carry measures and, if so, which attribute they follow and how fine the M
// step is. Measures are on only for the output shape kOutputShapeTrueWithMeasures; the other
// shapes end with S_OK and measures off.
HRESULT SetupRouteMeasures(IUnknown* solver, INetworkDataset* dataset, SCompactOutputSettings& settings)
{
    if (solver == nullptr || dataset == nullptr)
        return E_POINTER;
    // A solver with none of the faces below keeps this value and so gets no measures.
    std::int32_t kind = kOutputShapeTrue;
    HRESULT last = S_OK;
    ReadOutputShape<IRouteSolver>(solver, kind, last);
    ReadOutputShape<IClosestFacilitySolver>(solver, kind, last);
    ReadOutputShape<IFourthSolverKind>(solver, kind, last);
    ReadOutputShape<IFifthSolverKind>(solver, kind, last);
    ReadOutputShape<IThirdSolverKind>(solver, kind, last);
    if (FAILED(last))
        return last;
    // The settings may still hold the values of the last preparation, so they are set to "no
    // measures" before the shape is looked at.
    settings.MeasuresOn = false;
    settings.MResolution = 1.0;
    settings.MeasureAttributeName.clear();
    if (kind != kOutputShapeTrueWithMeasures)
        return S_OK;
    ComPtr<ISolverSettings> solverSettings;
    HRESULT hr = solver->QueryInterface(IidOf<ISolverSettings>(), solverSettings.PutVoid());
    if (FAILED(hr) || !solverSettings)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    BstrOwner name;
    if (FAILED(hr = solverSettings->get_ImpedanceAttributeName(name.Put())))
        return hr;
    ComPtr<INetworkAttribute> attribute;
    if (FAILED(hr = dataset->get_AttributeByName(name, attribute.Put())))
        return hr;
    // The lookup can succeed and still give no attribute; measures without their attribute are an
    // error here, not a reason to turn them off.
    if (!attribute)
        return E_FAIL;
    std::int32_t units = kUnitsUnknown;
    if (FAILED(hr = attribute->get_Units(&units)))
        return hr;
    double factor = 1.0;
    // Units without a conversion factor count as 1, which leaves the M step undivided.
    if (!GetUnitConversionFactor(units, &factor))
        factor = 1.0;
    // The range test relies on the time units being numbered without a gap from kUnitsSeconds to
    // kUnitsDays. Everything outside it, unknown units included, takes the length step.
    const bool time = units >= kUnitsSeconds && units <= kUnitsDays;
    settings.MeasureAttributeName = name.View();
    settings.MResolution = (time ? kTimeMeasureStep : kLengthMeasureStep) / factor;
    // Switched on last, so a failure above leaves MeasuresOn false.
    settings.MeasuresOn = true;
    return S_OK;
}

HRESULT ComputeZResolution(ISolverContext* context,
                           ISpatialReference* output,
                           SCompactOutputSettings& settings)
{
    if (context == nullptr)
        return E_POINTER;
    ComPtr<ISpatialReference> reference;
    // Without an output reference the results stay in the network's coordinates, so the context's
    // own reference supplies the Z step.
    HRESULT hr = output != nullptr ? OutputReference(output, reference)
                                   : context->get_SpatialReference(reference.Put());
    if (FAILED(hr))
        return hr;
    // Stays at 1 when the reference has no resolution face.
    double z = 1.0;
    if (auto resolution = reference.As<ISpatialReferenceResolution>();
        resolution && FAILED(hr = resolution->get_ZResolution(VARIANT_FALSE, &z)))
        return hr;
    // Element geometry takes the reference's Z step as it is, without the lower bound applied
    // below.
    if (settings.ElementGeometryMode != VARIANT_FALSE)
    {
        settings.ZResolution = z;
        return S_OK;
    }
    // The smallest positive normal double: it changes no ordinary z, but keeps the result above 0
    // when the Z unit is unknown.
    double bound = std::numeric_limits<double>::min();
    if (auto zUnit = reference.As<ISpatialReferenceZUnit>())
    {
        ComPtr<ILinearUnit> unit;
        if (FAILED(hr = zUnit->get_ZCoordinateUnit(unit.Put())))
            return hr;
        double metres = 0.0;
        // A tenth of a metre in Z units: 0.1 for metres, about 0.328 for feet of 0.3048 metres.
        // With a metre unit a z of 0.001 is therefore raised to 0.1.
        if (unit && SUCCEEDED(unit->get_MetersPerUnit(&metres)))
            bound = 0.1 / metres;
    }
    settings.ZResolution = std::max(z, bound);
    return S_OK;
}

HRESULT ComputeXYResolution(IUnknown* solver,
                            INetworkDataset* dataset,
                            ISpatialReference* output,
                            SCompactOutputSettings& settings)
{
    if (solver == nullptr)
        return E_POINTER;
    ComPtr<ISolverOutputPrecision> precision;
    ComPtr<ISolverDistanceConversion> conversion;
    // A solver without either face is no error: XYResolution and ReductionTolerance stay as they
    // were passed in.
    if (FAILED(solver->QueryInterface(IidOf<ISolverOutputPrecision>(), precision.PutVoid())) ||
        FAILED(solver->QueryInterface(IidOf<ISolverDistanceConversion>(), conversion.PutVoid())) ||
        !precision || !conversion)
        return S_OK;
    ComPtr<ISpatialReference> reference;
    HRESULT hr = OutputReference(output, reference);
    if (FAILED(hr))
        return hr;
    double distance = 0.0;
    double extent = 0.0;
    // Distance and extent are both asked in the output reference, so their quotient is a plain
    // count of steps that can be held against the 32-bit limit.
    if (FAILED(hr = ChooseDistance(*precision, *conversion, reference.Get(), &distance)) ||
        FAILED(hr = MaxAbsExtentCoordinate(dataset, reference.Get(), &extent)))
        return hr;
    // Not above 0 (nor a NaN), or so fine that the extent does not fit 32 bits of steps.
    if (!(distance > 0.0) || !(extent / distance < kCoordinateSteps))
        distance = extent / kCoordinateSteps;
    // Chosen without the output reference, because BuildCompactDirectionGeometry reduces the
    // vertices before it projects the line.
    double tolerance = 0.0;
    if (FAILED(hr = ChooseDistance(*precision, *conversion, nullptr, &tolerance)))
        return hr;
    settings.ReductionTolerance = tolerance;
    settings.XYResolution = distance;
    return S_OK;
}

// The largest absolute bound of the dataset's extent, in reference or, when that is null, in the
// extent's own coordinates. Bounds of -120, 30, -70 and 50 give 120. Without a usable extent the
// answer is the largest double, still with S_OK.
HRESULT MaxAbsExtentCoordinate(INetworkDataset* dataset, ISpatialReference* reference, double* coordinate)
{
    if (coordinate == nullptr)
        return E_POINTER;
    if (dataset == nullptr)
        return E_POINTER;
    ComPtr<IGeoDataset> geo;
    if (FAILED(dataset->QueryInterface(IidOf<IGeoDataset>(), geo.PutVoid())) || !geo)
        return E_NOINTERFACE;
    ComPtr<IEnvelope> extent;
    HRESULT hr = geo->get_Extent(extent.Put());
    if (FAILED(hr))
        return hr;
    if (extent && reference != nullptr)
    {
        // Project changes the envelope in place, so it runs on a clone and the envelope got from
        // the dataset keeps its coordinates.
        ComPtr<IClone> copy;
        auto source = extent.As<IClone>();
        if (!source)
            return E_NOINTERFACE;
        if (FAILED(hr = source->Clone(copy.Put())))
            return hr;
        extent = copy.As<IEnvelope>();
        if (!extent)
            return E_NOINTERFACE;
        if (FAILED(hr = extent->Project(reference)))
            return hr;
    }
    double largest = std::numeric_limits<double>::max();
    double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
    if (extent && SUCCEEDED(extent->QueryCoords(&xmin, &ymin, &xmax, &ymax)))
    {
        // std::max can pass over a NaN because comparisons with it are false; the sum tested below
        // is NaN as soon as one bound is.
        const double m = std::max({std::fabs(xmin), std::fabs(ymin), std::fabs(xmax), std::fabs(ymax)});
        // An empty extent has NaN bounds: it counts as none.
        if (std::isfinite(m) && !std::isnan(xmin + ymin + xmax + ymax))
            largest = m;
    }
    *coordinate = largest;
    return S_OK;
}

double ReadRouteMDomainPrecision()
{
    const std::u16string text =
        qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u"RouteMDomainPrecision",
                         u"10000");
    // TextToDouble reads a text with anything left over as 0.
    const double value = TextToDouble(text.c_str());
    // Zero, negative and non-finite values fall back to 10000, so ReadRouteReferences can divide
    // by the result.
    return std::isfinite(value) && value > 0.0 ? value : 10000.0;
}
