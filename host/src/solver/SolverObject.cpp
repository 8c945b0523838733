/*
 * Holds a solver's settings, turns them into a network graph and runs solves or point locations on
 * it. Solve and LocatePoint both go through PrepareGraph, which resolves the named attributes
 * against the network, and then GraphFor, which reuses the last graph while its key is unchanged.
 * Setters check ranges but not whether a name exists in the network; that shows only when a graph
 * is prepared. Failures inside travel as SolveError and become an HRESULT plus thread error
 * information at the two entry points. Both need an attached context and answer E_UNEXPECTED
 * without one.
 */
#include "geodatabase/GdbSupport.h"
#include "host/DirectionsSettings.h"
#include "host/geometry/SpatialReference.h"
#include "network/NetworkData.h"
#include "platform/com/Boundary.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OutParams.h"
#include "solver/SolveInputs.h"
#include "solver/SolverObjects.h"

#include <algorithm>
#include <cmath>

namespace rovadel::host::solver
{
namespace
{
using com::PutOut;
using com::PutText;

// VARIANT_TRUE is -1, not 1, so a C++ bool must not be cast straight into a VARIANT_BOOL.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A failure of a solve, with its message for people.
class SolveError
{
  public:
    SolveError(HRESULT hr, std::string message) : m_hr(hr), m_message(std::move(message)) {}
    HRESULT Result() const noexcept { return m_hr; }
    const std::string& Message() const noexcept { return m_message; }

  private:
    HRESULT m_hr;
    std::string m_message;
};

void SetSolveErrorInfo(const std::string& message)
{
    // The error is filed under ISolver's interface id, with the UTF-8 message converted to UTF-16.
    com::SetThreadErrorInfo(&IidOf<ISolver>(), u"Rovadel.Solver", gdb::ToUtf16(message).c_str());
}

// The restriction-usage value of an attribute: the first parameter of restriction usage with a
// value. False when there is none.
bool UsageValue(INetworkAttribute* attribute, double* value)
{
    ComPtr<INetworkAttributeParameters> parameters;
    if (FAILED(
            attribute->QueryInterface(IidOf<INetworkAttributeParameters>(), parameters.PutVoid())))
        return false;
    std::int32_t count = 0;
    if (FAILED(parameters->get_ParameterCount(&count)))
        return false;
    // A parameter that cannot be read, has another usage or holds no number is passed over, so a
    // later one can still supply the value.
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<INetworkAttributeParameter> parameter;
        if (FAILED(parameters->get_Parameter(i, parameter.Put())) || !parameter)
            continue;
        std::int32_t usage = 0;
        if (FAILED(parameter->get_Usage(&usage)) || usage != kParameterRestrictionUsage)
            continue;
        gdb::VariantHolder v;
        // Empty has to be ruled out before the conversion: VariantChangeType turns VT_EMPTY into
        // 0, which PrepareGraph would take as a real scale of 0.
        if (FAILED(parameter->get_Value(v.Get())) || (*v).vt == VT_EMPTY || (*v).vt == VT_NULL)
            continue;
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, &*v, 0, VT_R8)))
            continue;
        *value = number.dblVal;
        return true;
    }
    return false;
}

// Metres per coordinate unit of a spatial reference (1 without one).
double MetersPerUnit(ISpatialReference* reference)
{
    // The result serves as a divisor in GetOutputPrecision and ConvertDistance, so the fallback is
    // 1, which leaves metres as they are, and never 0.
    if (reference == nullptr)
        return 1.0;
    ComPtr<IProjectedCoordinateSystem> projected;
    if (SUCCEEDED(
            reference->QueryInterface(IidOf<IProjectedCoordinateSystem>(), projected.PutVoid())))
    {
        ComPtr<ILinearUnit> unit;
        double meters = 1.0;
        // A unit that reports zero or a negative length is ignored in favour of 1.
        if (SUCCEEDED(projected->get_CoordinateUnit(unit.Put())) && unit &&
            SUCCEEDED(unit->get_MetersPerUnit(&meters)) && meters > 0.0)
            return meters;
        return 1.0;
    }
    ComPtr<IGeographicCoordinateSystem> geographic;
    if (SUCCEEDED(
            reference->QueryInterface(IidOf<IGeographicCoordinateSystem>(), geographic.PutVoid())))
    {
        // Along the equator of the WGS 84 ellipsoid.
        ComPtr<IAngularUnit> unit;
        // One degree in radians, used when the reference hands out no angular unit.
        double radians = 0.017453292519943295;
        if (SUCCEEDED(geographic->get_CoordinateUnit(unit.Put())) && unit)
            unit->get_RadiansPerUnit(&radians);
        // For degrees this gives 6378137 × 0.0174532925, about 111319.49 metres per unit.
        // East-west distances away from the equator are shorter than this factor says.
        return 6378137.0 * radians;
    }
    return 1.0;
}
} // namespace

[[noreturn]] void FailSolve(HRESULT hr, const std::string& message)
{
    // SolveError is local to this file, so code elsewhere raises it through this function. The
    // thread's error information is set later, where Solve or LocatePoint catches it.
    throw SolveError(hr, message);
}

SolverObject::SolverObject(bool closestFacility,
                           std::u16string impedance,
                           std::vector<AttributeInfo> costs,
                           std::vector<std::u16string> restrictions)
    : m_closestFacility(closestFacility), m_costs(std::move(costs))
{
    m_settings.impedance = std::move(impedance);
    m_settings.restrictions = std::move(restrictions);
}

void* SolverObject::FindInterface(REFIID iid) noexcept
{
    // One class implements both solver interfaces; the one that does not fit this object's kind is
    // hidden here, so a caller can tell the kinds apart by querying.
    if (iid == IidOf<IRouteSolver>() && m_closestFacility)
        return nullptr;
    if (iid == IidOf<IClosestFacilitySolver>() && !m_closestFacility)
        return nullptr;
    return ComObject::FindInterface(iid);
}

HRESULT SolverObject::get_Name(BSTR* name)
{
    return PutText(name, m_closestFacility ? u"Closest Facility" : u"Route");
}

namespace
{
// The road-class descriptor the network's directions settings name; -1 when there is none.
std::int32_t RoadClassAttributeId(INetworkDataset* dataset)
{
    ComPtr<INetworkDirections> directions;
    if (FAILED(dataset->get_Directions(directions.Put())) || !directions)
        return -1;
    BSTR name = nullptr;
    // An empty name counts as no descriptor. SysFreeString accepts null, so the failure path can
    // free without a test.
    if (FAILED(directions->get_RoadClassAttributeName(&name)) || !name || SysStringLen(name) == 0)
    {
        SysFreeString(name);
        return -1;
    }
    ComPtr<INetworkAttribute> attribute;
    // The result is kept in hr so that the name can be freed once, ahead of the checks that may
    // return early.
    const HRESULT hr = dataset->get_AttributeByName(name, attribute.Put());
    SysFreeString(name);
    std::int32_t id = -1;
    // Compared with S_OK rather than tested with FAILED, so a success code such as S_FALSE also
    // counts as not found.
    if (hr != S_OK || !attribute || FAILED(attribute->get_ID(&id)))
        return -1;
    return id;
}
} // namespace

std::shared_ptr<const SolverGraph> SolverObject::GraphFor(const GraphSettings& settings,
                                                          std::int32_t stamp)
{
    // The stamp is split into two 16-bit halves so that no bits are lost: 0x00012345 is stored as
    // 0x2345, then 0x0001. A new setting that changes how the graph is built must be added to this
    // key, or an outdated graph would be reused.
    std::u16string key = std::u16string(u"#") + char16_t(settings.roadClassId & 0xFFFF) +
                         char16_t(stamp & 0xFFFF) + char16_t((stamp >> 16) & 0xFFFF) +
                         char16_t(settings.impedanceId);
    // A prohibiting rule named A adds "|A!1.000000", a scaling one "|A~1.300000". The order of the
    // rules is part of the key, so the same restrictions in another order build a new graph.
    for (const RestrictionRule& r : settings.restrictions)
    {
        key += u'|';
        key += r.name;
        key += r.prohibit ? u'!' : u'~';
        for (const char c : std::to_string(r.scale)) // digits, sign and point: ASCII
            key += static_cast<char16_t>(c);
    }
    if (!m_graph || key != m_graphKey)
    {
        // Letting go of the old graph first means this object never holds two at once. If the
        // constructor then throws, m_graph stays null and the next call builds again, whatever
        // m_graphKey still says.
        m_graph.reset();
        m_graph = std::make_shared<const SolverGraph>(m_context->Dataset(), settings);
        m_graphKey = key;
    }
    // The caller shares ownership, so a solve keeps its graph even if ReleaseGraph is called
    // meanwhile.
    return m_graph;
}

std::shared_ptr<const SolverGraph> SolverObject::PrepareGraph()
{
    // Callers check m_context first; it is dereferenced here without a test.
    INetworkDataset* dataset = m_context->Dataset();
    GraphSettings graph;
    for (const AttributeInfo& cost : m_costs)
    {
        graph.costs.push_back(CostRule{cost.name, cost.id, cost.units});
        if (cost.name == m_settings.impedance)
            graph.impedanceId = cost.id;
    }
    if (graph.impedanceId < 0)
        FailSolve(SOLVER_E_BAD_SETTINGS, "The impedance attribute \"" +
                                             gdb::ToUtf8(m_settings.impedance) +
                                             "\" is no cost attribute of the network.");
    // A network that stamps its state keeps its attributes while the stamp stays: those
    // found by name are kept for the next solve (their values are read again each time).
    std::int32_t stamp = 0;
    ComPtr<INetworkStamp> stamped;
    if (SUCCEEDED(dataset->QueryInterface(IidOf<INetworkStamp>(), stamped.PutVoid())))
        stamped->get_Stamp(&stamp);
    // m_attributesStamp is empty before the first call, and an empty optional differs from any
    // number, so the first call clears too.
    if (!stamped || m_attributesStamp != stamp)
    {
        m_restrictionAttributes.clear();
        m_roadClassId.reset();
    }
    // Without a stamp nothing can show that the network changed, so no stamp is recorded and the
    // next call looks everything up afresh.
    m_attributesStamp = stamped ? std::optional<std::int32_t>(stamp) : std::nullopt;
    for (const std::u16string& name : m_settings.restrictions)
    {
        ComPtr<INetworkAttribute> attribute;
        HRESULT hr = S_OK;
        const auto known =
            std::find_if(m_restrictionAttributes.begin(), m_restrictionAttributes.end(),
                         [&](const auto& k) { return k.first == name; });
        if (known != m_restrictionAttributes.end())
            attribute = known->second;
        else
        {
            BSTR text = gdb::NewBstr(name);
            hr = dataset->get_AttributeByName(text, attribute.Put());
            SysFreeString(text);
            // Only an attribute that was really found is kept; a failed lookup is tried again at
            // the next solve.
            if (hr == S_OK && attribute && stamped)
                m_restrictionAttributes.emplace_back(name, attribute);
        }
        std::int32_t usage = -1;
        // A missing attribute and one of another usage end in the same message. The -1 above keeps
        // an unread usage from passing as a restriction.
        if (FAILED(hr) || !attribute || FAILED(attribute->get_UsageType(&usage)) ||
            usage != kUsageRestriction)
            FailSolve(SOLVER_E_BAD_SETTINGS, "The restriction attribute \"" + gdb::ToUtf8(name) +
                                                 "\" is no restriction of the network.");
        RestrictionRule rule;
        rule.name = name;
        // A bare HRESULT is no SolveError, so it lands in the caller's catch-all handler and
        // carries no message.
        if (FAILED(attribute->get_ID(&rule.id)))
            throw E_FAIL;
        double value = 0.0;
        // No usage value or a negative one closes the element; anything else scales it. So -1
        // prohibits with scale 1, while 1.3 or 0.5 becomes the scale itself.
        rule.prohibit = !UsageValue(attribute.Get(), &value) || value < 0.0;
        rule.scale = rule.prohibit ? 1.0 : value;
        graph.restrictions.push_back(rule);
    }
    // A lookup that finds no descriptor stores -1, which counts as known, so its absence is
    // remembered too.
    if (!m_roadClassId)
        m_roadClassId = RoadClassAttributeId(dataset);
    graph.roadClassId = *m_roadClassId;
    if (!stamped)
        m_roadClassId.reset();
    return GraphFor(graph, stamp);
}

namespace
{
// Tells the context's agents, when the solve ends whichever way, that their solve data are gone.
struct AgentsNotice
{
    // Not owned; null means there is no one to tell.
    const AgentSet* agents;
    ~AgentsNotice()
    {
        if (agents != nullptr)
            agents->InvalidateSolveData();
    }
};
} // namespace

HRESULT SolverObject::Solve(ICancelTracker* tracker)
{
    if (m_context == nullptr)
        return E_UNEXPECTED;
    // Declared outside the try block so that its destructor runs after the handlers below: agents
    // are told once the result has been invalidated and the error information set.
    const AgentsNotice notice{m_context->Agents()};
    try
    {
        // Done before the graph is prepared, so bad settings cannot leave the previous solve's
        // result looking current.
        m_context->Result()->Invalidate();
        const auto built = PrepareGraph();
        RunSolve(*m_context, m_settings, *built, tracker);
        return S_OK;
    }
    catch (const SolveError& e)
    {
        // Repeated here so that no valid result stands beside a failure code, however far the run
        // got.
        m_context->Result()->Invalidate();
        SetSolveErrorInfo(e.Message());
        return e.Result();
    }
    catch (...)
    {
        m_context->Result()->Invalidate();
        return rovadel::com::HResultFromCurrentException();
    }
}

HRESULT SolverObject::get_SearchTolerance(double* meters)
{
    return PutOut(meters, m_settings.searchToleranceMeters);
}
HRESULT SolverObject::put_SearchTolerance(double meters)
{
    // Written as a negated comparison because NaN fails it as well; infinity needs its own test.
    if (!(meters > 0.0) || !std::isfinite(meters))
        return E_INVALIDARG;
    m_settings.searchToleranceMeters = meters;
    return S_OK;
}

HRESULT SolverObject::LocatePoint(double x, double y, SolverLocation* location)
{
    if (location == nullptr)
        return E_POINTER;
    if (m_context == nullptr)
        return E_UNEXPECTED;
    try
    {
        // Uses the same preparation as Solve, so a location follows the current restrictions and a
        // following solve with unchanged settings can reuse the graph.
        const auto graph = PrepareGraph();
        GraphLocation found;
        // No place within the tolerance is an answer, not an error; the caller's structure is left
        // untouched.
        if (!graph->Locate(x, y, m_settings.searchToleranceMeters, &found))
            return S_FALSE;
        const GraphEdge& e = graph->Edge(found.place.eid);
        SolverLocation out;
        out.sourceId = e.sourceId;
        out.sourceOid = e.oid;
        // Interpolates between the edge's ends on its source feature: from 0.2 to 0.6 with t =
        // 0.25 gives 0.3. An edge running against the feature, from 1 to 0, gives 0.75.
        out.posAlong = e.fromPosition + found.place.t * (e.toPosition - e.fromPosition);
        out.side = found.side;
        out.x = found.at.X;
        out.y = found.at.Y;
        out.meters = found.meters;
        out.pieceEdges = found.pieceEdges;
        out.mainPiece = found.mainPiece;
        out.movedOffSmallPiece = found.movedOffSmallPiece;
        out.smallPieceMeters = found.smallPieceMeters;
        out.smallPieceEdges = found.smallPieceEdges;
        *location = out;
        return S_OK;
    }
    catch (const SolveError& e)
    {
        SetSolveErrorInfo(e.Message());
        return e.Result();
    }
    catch (...)
    {
        return rovadel::com::HResultFromCurrentException();
    }
}

HRESULT SolverObject::get_UseTimeWindows(VARIANT_BOOL* use)
{
    return PutOut(use, Bool(m_settings.useTimeWindows));
}
HRESULT SolverObject::put_UseTimeWindows(VARIANT_BOOL use)
{
    // Any nonzero value counts as true, so callers passing 1 instead of VARIANT_TRUE are served
    // too.
    m_settings.useTimeWindows = use != VARIANT_FALSE;
    return S_OK;
}
HRESULT SolverObject::get_OutputLines(std::int32_t* kind)
{
    return PutOut(kind, m_settings.outputLines);
}
HRESULT SolverObject::put_OutputLines(std::int32_t kind)
{
    if (kind < kOutputShapeNone || kind > kOutputShapeTrueWithMeasures)
        return E_INVALIDARG;
    m_settings.outputLines = kind;
    return S_OK;
}
HRESULT SolverObject::get_DefaultTargetFacilityCount(std::int32_t* count)
{
    return PutOut(count, m_settings.facilityCount);
}
HRESULT SolverObject::put_DefaultTargetFacilityCount(std::int32_t count)
{
    if (count < 1)
        return E_INVALIDARG;
    m_settings.facilityCount = count;
    return S_OK;
}
HRESULT SolverObject::get_TravelDirection(std::int32_t* direction)
{
    return PutOut(direction, m_settings.travelDirection);
}
HRESULT SolverObject::put_TravelDirection(std::int32_t direction)
{
    if (direction != kTravelToFacility && direction != kTravelFromFacility)
        return E_INVALIDARG;
    m_settings.travelDirection = direction;
    return S_OK;
}

HRESULT SolverObject::get_ImpedanceAttributeName(BSTR* name)
{
    return PutText(name, m_settings.impedance);
}
HRESULT SolverObject::put_ImpedanceAttributeName(BSTR name)
{
    // The name is not looked up here; an unknown one makes the next Solve or LocatePoint fail with
    // SOLVER_E_BAD_SETTINGS.
    return rovadel::com::RunAtBoundary([&] { m_settings.impedance = TextOf(name); });
}
HRESULT SolverObject::get_AccumulateAttributeCount(std::int32_t* count)
{
    // Lists all cost attributes given at construction; there is no separate selection for
    // accumulation.
    return PutOut(count, static_cast<std::int32_t>(m_costs.size()));
}
HRESULT SolverObject::get_AccumulateAttributeName(std::int32_t index, BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    if (index < 0 || index >= static_cast<std::int32_t>(m_costs.size()))
        return E_INVALIDARG;
    return PutText(name, m_costs[static_cast<std::size_t>(index)].name);
}

HRESULT SolverObject::get_RestrictionAttributeCount(std::int32_t* count)
{
    return PutOut(count, static_cast<std::int32_t>(m_settings.restrictions.size()));
}
HRESULT SolverObject::get_RestrictionAttributeName(std::int32_t index, BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    if (index < 0 || index >= static_cast<std::int32_t>(m_settings.restrictions.size()))
        return E_INVALIDARG;
    return PutText(name, m_settings.restrictions[static_cast<std::size_t>(index)]);
}
HRESULT SolverObject::AddRestrictionAttributeName(BSTR name)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const std::u16string text = TextOf(name);
            if (text.empty())
                return E_INVALIDARG;
            // Names are compared exactly, case included. A repeat changes nothing and answers
            // S_FALSE, so one restriction does not yield two rules in the graph.
            for (const std::u16string& r : m_settings.restrictions)
                if (r == text)
                    return S_FALSE;
            m_settings.restrictions.push_back(text);
            return S_OK;
        });
}
HRESULT SolverObject::RemoveAllRestrictionAttributeNames()
{
    // Attributes already found stay in m_restrictionAttributes, so adding a name back needs no new
    // lookup while the stamp holds.
    m_settings.restrictions.clear();
    return S_OK;
}

HRESULT SolverObject::get_UseStartTime(VARIANT_BOOL* use)
{
    // Derived from the kind, so the two cannot disagree.
    return PutOut(use, Bool(m_settings.startKind != kStartTimeNone));
}
HRESULT SolverObject::get_StartTimeUsage(std::int32_t* kind)
{
    return PutOut(kind, m_settings.startKind);
}
HRESULT SolverObject::get_StartTime(double* time) { return PutOut(time, m_settings.startTime); }
HRESULT SolverObject::get_StartTimeIsUTC(VARIANT_BOOL* utc)
{
    return PutOut(utc, Bool(m_settings.startUtc));
}
HRESULT SolverObject::SetStartTime(std::int32_t kind, double time, VARIANT_BOOL utc)
{
    // The time must be finite even when the kind is kStartTimeNone. All three values are checked
    // before any is stored, so a refused call leaves the old start time whole.
    if (kind < kStartTimeNone || kind > kStartTimeEnd || !std::isfinite(time))
        return E_INVALIDARG;
    m_settings.startKind = kind;
    m_settings.startTime = time;
    m_settings.startUtc = utc != VARIANT_FALSE;
    return S_OK;
}
HRESULT SolverObject::get_TimeWindowsInUTC(VARIANT_BOOL* utc)
{
    return PutOut(utc, Bool(m_settings.timeWindowsUtc));
}
HRESULT SolverObject::put_TimeWindowsInUTC(VARIANT_BOOL utc)
{
    m_settings.timeWindowsUtc = utc != VARIANT_FALSE;
    return S_OK;
}
namespace
{
// The reference given, else the network's.
ISpatialReference* SolverReferenceOr(SolverContextObject* context, ISpatialReference* reference)
{
    if (reference != nullptr)
        return reference;
    // Either way the pointer is borrowed and must not be released. Null is possible and makes
    // MetersPerUnit answer 1.
    return context != nullptr ? context->Reference() : nullptr;
}
} // namespace

HRESULT SolverObject::GetOutputPrecision(ISpatialReference* reference, double* distance)
{
    if (distance == nullptr)
        return E_POINTER;
    *distance = 0.0;
    // A precision that is not set yields 0 with S_OK. One of 10 metres in a reference measured in
    // feet of 0.3048 metres yields about 32.81.
    if (m_settings.outputPrecision >= 0.0)
        *distance =
            m_settings.outputPrecision / MetersPerUnit(SolverReferenceOr(m_context, reference));
    return S_OK;
}

HRESULT SolverObject::ConvertDistance(VARIANT distance,
                                      std::int32_t units,
                                      ISpatialReference* reference,
                                      double* converted)
{
    if (converted == nullptr)
        return E_POINTER;
    *converted = 0.0;
    const double meters = network::MetersPerUnit(units);
    // A factor of 0 marks units with no length in metres.
    if (meters == 0.0)
        return E_INVALIDARG;
    VARIANT number;
    VariantInit(&number);
    // Accepts whatever VariantChangeType can turn into a double, numeric text included. Two
    // kilometres become 2000 metres, then about 6561.68 in a reference of 0.3048-metre feet.
    const HRESULT hr = VariantChangeType(&number, &distance, 0, VT_R8);
    if (FAILED(hr))
        return hr;
    *converted = number.dblVal * meters / MetersPerUnit(SolverReferenceOr(m_context, reference));
    return S_OK;
}

HRESULT SolverObject::get_OutputPrecision(VARIANT* precision)
{
    if (precision == nullptr)
        return E_POINTER;
    // VariantInit overwrites without freeing, so the caller must not pass a variant that still
    // owns a string or object.
    VariantInit(precision);
    if (m_settings.outputPrecision < 0.0)
        precision->vt = VT_NULL;
    else
    {
        precision->vt = VT_R8;
        precision->dblVal = m_settings.outputPrecision;
    }
    return S_OK;
}

HRESULT SolverObject::put_OutputPrecision(VARIANT precision)
{
    // Null is what get_OutputPrecision answers while nothing is set, so a value read there can be
    // put back. Empty is caught here because it would otherwise convert to a precision of 0.
    if (precision.vt == VT_NULL || precision.vt == VT_EMPTY)
    {
        m_settings.outputPrecision = -1.0;
        return S_OK;
    }
    VARIANT number;
    VariantInit(&number);
    // NaN fails the comparison and is refused with the negatives, which are reserved for the unset
    // state. Zero is accepted and reads back as 0, not as null.
    if (FAILED(VariantChangeType(&number, &precision, 0, VT_R8)) || !(number.dblVal >= 0.0) ||
        !std::isfinite(number.dblVal))
        return E_INVALIDARG;
    m_settings.outputPrecision = number.dblVal;
    return S_OK;
}
} // namespace rovadel::host::solver
