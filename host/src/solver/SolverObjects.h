#pragma once

// The objects of the solver layer: the agent set, the property set, the traversal-result sources,
// the result object, the solvers and the solver context.

#include "host/ComObject.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/CancelTracker.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "host/solver/TraversalValues.h"
#include "platform/com/ComPtr.h"
#include "solver/SolverClassObject.h"
#include "solver/SolverGraph.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rovadel::host::solver
{
class SolverContextObject;

// Field positions of a class by name, as found so far (-1 for a name the class lacks). Names are
// looked up as views, so a literal name makes no string of its own.
struct FieldPositions
{
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view name) const noexcept
        {
            return std::hash<std::u16string_view>{}(name);
        }
    };
    std::unordered_map<std::u16string, std::int32_t, NameHash, std::equal_to<>> byName;
    // Lists of positions a solve resolved for one use of the class (by use), kept with the names.
    std::vector<std::optional<std::vector<std::int32_t>>> lists;
};

// A network attribute as the context's schemas name it.
struct AttributeInfo
{
    std::u16string name;
    std::int32_t id = -1;
    std::int32_t units = 0;
};

class AgentSet final : public ComObject<IAgentSet>
{
  public:
    HRESULT get_Count(std::int32_t* count) override;
    HRESULT get_Item(std::int32_t index, IUnknown** agent) override;
    HRESULT get_ItemName(std::int32_t index, BSTR* name) override;
    HRESULT get_ItemByName(BSTR name, IUnknown** agent) override;
    HRESULT Add(BSTR name, IUnknown* agent) override;
    HRESULT Remove(BSTR name) override;

    // Calls IRVAgent::InvalidateSolveData on every agent that answers it, in set order; their
    // answers are ignored and the thread's error information is kept.
    void InvalidateSolveData() const;

  private:
    std::vector<std::pair<std::u16string, ComPtr<IUnknown>>> m_agents;
};

class PropertySet final : public ComObject<IPropertySet>
{
  public:
    ~PropertySet() override;
    // Sets a value that SetProperty cannot change.
    void SetReadOnly(const std::u16string& name, const VARIANT& value);

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT GetProperty(BSTR name, VARIANT* value) override;
    HRESULT SetProperty(BSTR name, VARIANT value) override;

  private:
    struct Entry
    {
        std::u16string name;
        VARIANT value;
        bool readOnly = false;
    };
    Entry* Find(const std::u16string& name);
    std::vector<Entry> m_entries;
};

class TraversalSource final : public ComObject<ITraversalResultSource>
{
  public:
    TraversalSource(std::int32_t kind,
                    std::int32_t elementType,
                    std::int32_t id,
                    std::u16string name,
                    INetworkSource* source,
                    ITable* table)
        : m_kind(kind), m_elementType(elementType), m_id(id), m_name(std::move(name)),
          m_source(source), m_table(table)
    {
    }
    std::int32_t Id() const noexcept { return m_id; }
    const std::u16string& Name() const noexcept { return m_name; }

    HRESULT get_SourceKind(std::int32_t* kind) override;
    HRESULT get_ElementType(std::int32_t* type) override;
    HRESULT get_ID(std::int32_t* id) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_NetworkSource(INetworkSource** source) override;
    HRESULT get_Table(ITable** table) override;

  private:
    std::int32_t m_kind;
    std::int32_t m_elementType;
    std::int32_t m_id;
    std::u16string m_name;
    ComPtr<INetworkSource> m_source;
    ComPtr<ITable> m_table;
};

// What a solve leaves in the result object.
struct SolveOutput
{
    ComPtr<IWorkspace> workspace; // the solve's own workspace (kept alive with its tables)
    std::string path;
    ComPtr<IFeatureClass> junctions;
    ComPtr<IFeatureClass> edges;
    ComPtr<IFeatureClass> turns;
    ComPtr<IFeatureClass> routes; // the route class's rows of this solve
    std::vector<ComPtr<TraversalSource>> sources;
    bool forward = true;

    // The element table of a traversal kind (junctions, edges or turns); false for another kind.
    bool ElementClass(std::int32_t kind, IFeatureClass*& chosen) const noexcept
    {
        switch (kind)
        {
        case kTraversalJunctions:
            chosen = junctions.Get();
            return true;
        case kTraversalEdges:
            chosen = edges.Get();
            return true;
        case kTraversalTurns:
            chosen = turns.Get();
            return true;
        default:
            return false;
        }
    }
};

class SolveResultObject final : public ComObject<ISolveResultObject,
                                                 ISolveResult,
                                                 ITraversalResult,
                                                 ITraversalResultElementTables,
                                                 ITraversalResultQuery,
                                                 ITraversalResultUpdate,
                                                 ITraversalResultValues>
{
  public:
    SolveResultObject(INetworkDataset* dataset, SolverClassObject* routes);
    ~SolveResultObject() override;

    // Drops the last solve (the result is invalid until Publish).
    void Invalidate();
    void Publish(SolveOutput output);

    // ISolveResultObject, ISolveResult
    HRESULT get_HasValidResult(VARIANT_BOOL* valid) override;
    HRESULT get_Properties(IPropertySet** properties) override;
    // ITraversalResult
    HRESULT get_UseElementGeometry(VARIANT_BOOL* populated) override;
    HRESULT get_NetworkDataset(INetworkDataset** dataset) override;
    HRESULT get_SourceCount(std::int32_t* count) override;
    HRESULT get_Source(std::int32_t index, ITraversalResultSource** source) override;
    HRESULT get_SourceByID(std::int32_t id, ITraversalResultSource** source) override;
    HRESULT get_SourceByName(BSTR name, ITraversalResultSource** source) override;
    // ITraversalResultElementTables, ITraversalResultQuery
    HRESULT get_ElementGeometry(std::int32_t type, std::int32_t eid, IGeometry** shape) override;
    HRESULT get_ElementTable(std::int32_t kind, ITable** table) override;
    HRESULT get_TraversalResultIDFieldName(BSTR* name) override;
    HRESULT get_SourceIDFieldName(BSTR* name) override;
    HRESULT get_SourceOIDFieldName(BSTR* name) override;
    HRESULT get_ElementIDFieldName(BSTR* name) override;
    HRESULT get_FromPositionFieldName(BSTR* name) override;
    HRESULT get_ToPositionFieldName(BSTR* name) override;
    HRESULT get_FromJunctionIDFieldName(BSTR* name) override;
    HRESULT get_ToJunctionIDFieldName(BSTR* name) override;
    HRESULT get_FromEdgeIDFieldName(BSTR* name) override;
    HRESULT get_ToEdgeIDFieldName(BSTR* name) override;
    // ITraversalResultUpdate
    HRESULT UpdateTraversalResult(std::int32_t first,
                                  std::int32_t second,
                                  ICancelTracker* tracker) override;
    // ITraversalResultValues (SolveResultValues.cpp): the element tables' stored rows, when they
    // are memory tables.
    HRESULT ReadNumbers(std::int32_t kind,
                        const std::int32_t* positions,
                        std::int32_t count,
                        std::int32_t capacity,
                        VARIANT* values,
                        std::int32_t* rows) override;
    HRESULT ReadJunctionPoints(std::int32_t capacity,
                               double* xy,
                               std::uint8_t* has,
                               std::int32_t* rows) override;

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_SolveResult; }

  private:
    ComPtr<INetworkDataset> m_dataset;
    ComPtr<SolverClassObject> m_routes;
    ComPtr<IFeatureClass> m_emptyRoutes; // what the route class shows without a solve
    ComPtr<PropertySet> m_properties;
    SolveOutput m_output;
    bool m_valid = false;
};

// The settings of a solver.
struct SolverSettings
{
    std::u16string impedance;
    std::vector<std::u16string> restrictions;
    std::int32_t startKind = kStartTimeNone;
    double startTime = 0.0;
    bool startUtc = false;
    bool timeWindowsUtc = false;
    bool useTimeWindows = false;
    std::int32_t outputLines = kOutputShapeTrue;
    std::int32_t facilityCount = 1;
    std::int32_t travelDirection = kTravelToFacility;
    double outputPrecision = -1.0; // metres; below 0 while not set
    // How far an input may be moved off a small piece of the network onto a main one.
    double searchToleranceMeters = 250.0;
};

class SolverObject final : public ComObject<ISolver,
                                            IRouteSolver,
                                            IClosestFacilitySolver,
                                            ISolverSettings,
                                            ISolverRestrictions,
                                            ISolverStartTime,
                                            ISolverTimeWindowsUtc,
                                            ISolverOutputPrecision,
                                            ISolverDistanceConversion,
                                            ISolverLocator>
{
  public:
    SolverObject(bool closestFacility,
                 std::u16string impedance,
                 std::vector<AttributeInfo> costs,
                 std::vector<std::u16string> restrictions);

    // The context the solver belongs to (cleared when the context goes).
    void Attach(SolverContextObject* context) noexcept { m_context = context; }
    bool IsClosestFacility() const noexcept { return m_closestFacility; }
    const SolverSettings& Settings() const noexcept { return m_settings; }
    // The graph the last solve used (null before the first solve).
    std::shared_ptr<const SolverGraph> CurrentGraph() const noexcept { return m_graph; }
    // Gives back the graph (once no one else holds it), for a caller that solves no more: the
    // next solve or location makes it again.
    void ReleaseGraph() noexcept
    {
        m_graph.reset();
        m_graphKey.clear();
    }

    // ISolver
    HRESULT get_Name(BSTR* name) override;
    HRESULT Solve(ICancelTracker* tracker) override;
    // IRouteSolver, IClosestFacilitySolver
    HRESULT get_UseTimeWindows(VARIANT_BOOL* use) override;
    HRESULT put_UseTimeWindows(VARIANT_BOOL use) override;
    HRESULT get_OutputLines(std::int32_t* kind) override;
    HRESULT put_OutputLines(std::int32_t kind) override;
    HRESULT get_DefaultTargetFacilityCount(std::int32_t* count) override;
    HRESULT put_DefaultTargetFacilityCount(std::int32_t count) override;
    HRESULT get_TravelDirection(std::int32_t* direction) override;
    HRESULT put_TravelDirection(std::int32_t direction) override;
    // ISolverSettings
    HRESULT get_ImpedanceAttributeName(BSTR* name) override;
    HRESULT put_ImpedanceAttributeName(BSTR name) override;
    HRESULT get_AccumulateAttributeCount(std::int32_t* count) override;
    HRESULT get_AccumulateAttributeName(std::int32_t index, BSTR* name) override;
    // ISolverRestrictions
    HRESULT get_RestrictionAttributeCount(std::int32_t* count) override;
    HRESULT get_RestrictionAttributeName(std::int32_t index, BSTR* name) override;
    HRESULT AddRestrictionAttributeName(BSTR name) override;
    HRESULT RemoveAllRestrictionAttributeNames() override;
    // ISolverStartTime
    HRESULT get_UseStartTime(VARIANT_BOOL* use) override;
    HRESULT get_StartTimeUsage(std::int32_t* kind) override;
    HRESULT get_StartTime(double* time) override;
    HRESULT get_StartTimeIsUTC(VARIANT_BOOL* utc) override;
    HRESULT SetStartTime(std::int32_t kind, double time, VARIANT_BOOL utc) override;
    // ISolverTimeWindowsUtc
    HRESULT get_TimeWindowsInUTC(VARIANT_BOOL* utc) override;
    HRESULT put_TimeWindowsInUTC(VARIANT_BOOL utc) override;
    // ISolverOutputPrecision, ISolverDistanceConversion
    HRESULT GetOutputPrecision(ISpatialReference* reference, double* distance) override;
    HRESULT ConvertDistance(VARIANT distance,
                            std::int32_t units,
                            ISpatialReference* reference,
                            double* converted) override;
    HRESULT get_OutputPrecision(VARIANT* precision) override;
    HRESULT put_OutputPrecision(VARIANT precision) override;
    // ISolverLocator
    HRESULT get_SearchTolerance(double* meters) override;
    HRESULT put_SearchTolerance(double meters) override;
    HRESULT LocatePoint(double x, double y, SolverLocation* location) override;

  protected:
    const CLSID& ObjectClassId() const noexcept override
    {
        return m_closestFacility ? ids::CLSID_ClosestFacilitySolver : ids::CLSID_RouteSolver;
    }
    void* FindInterface(REFIID iid) noexcept override;

  private:
    // The graph for the current settings (kept while the network's stamp and the settings stay).
    std::shared_ptr<const SolverGraph> GraphFor(const GraphSettings& settings, std::int32_t stamp);
    // The graph settings made from the solver's settings and GraphFor's graph; throws SolveError
    // for settings the network cannot serve.
    std::shared_ptr<const SolverGraph> PrepareGraph();

    bool m_closestFacility;
    SolverSettings m_settings;
    std::vector<AttributeInfo> m_costs;
    SolverContextObject* m_context = nullptr;
    std::shared_ptr<const SolverGraph> m_graph;
    std::u16string m_graphKey;
    // The restriction attributes found by name, kept while the network's stamp stays.
    std::vector<std::pair<std::u16string, ComPtr<INetworkAttribute>>> m_restrictionAttributes;
    std::optional<std::int32_t> m_attributesStamp;
    std::optional<std::int32_t> m_roadClassId; // the road-class descriptor's id, kept alike
};

// A source of the network as the traversal result lists it.
struct NetworkSourceInfo
{
    std::int32_t id = 0;
    std::int32_t elementType = 0;
    std::u16string name;
    ComPtr<INetworkSource> source;
    ComPtr<ITable> table; // its class, null when the network hands out none
};

// What the context answers for its reference face: an object of its own that reaches the context
// without holding it. An agent keeps the reference Initialize gives it while the context's agent
// set keeps the agent; were the reference the context itself, the two would hold each other and
// neither would ever be freed. Once the context is gone, get_Context answers E_UNEXPECTED.
class SolverContextReference final : public ComObject<ISolverContextReference>
{
  public:
    explicit SolverContextReference(SolverContextObject* context) : m_context(context) {}
    void Forget() noexcept { m_context = nullptr; }

    HRESULT get_Context(ISolverContext** context) override;

  private:
    SolverContextObject* m_context;
};

class SolverContextObject final
    : public ComObject<ISolverContext, ISolverContextReference, INetworkContext, IAgentContext>
{
  public:
    SolverContextObject() = default;
    ~SolverContextObject() override;

    // ISolverContextReference is answered by the context's SolverContextReference.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    // Makes the workspace, the classes and the solver; onFiles keeps them in GeoPackages in GDAL's
    // memory files instead of memory tables. Throws on failure.
    void Build(INetworkDataset* dataset, bool closestFacility, bool onFiles);

    INetworkDataset* Dataset() const noexcept { return m_dataset.Get(); }
    ISpatialReference* Reference() const noexcept { return m_reference.Get(); }
    const std::vector<AttributeInfo>& CostAttributes() const noexcept { return m_costs; }
    const std::vector<ComPtr<SolverClassObject>>& Inputs() const noexcept { return m_inputs; }
    SolverClassObject* RouteClass() const noexcept { return m_routes.Get(); }
    SolveResultObject* Result() const noexcept { return m_result.Get(); }
    AgentSet* Agents() const noexcept { return m_agents.Get(); }
    // The network's sources with their classes, read at the first solve and kept (opening a
    // source class reads its schema from the network's workspace).
    const std::vector<NetworkSourceInfo>& NetworkSources();
    // A new workspace for one solve's outputs (its file path, empty for a memory workspace).
    ComPtr<IWorkspace> NewSolveWorkspace(std::string* path);
    // A class of a solve's outputs in its workspace, in the context's spatial reference, its
    // shapes with measures when measured says so. In a memory workspace, a class of the same
    // name, shape type, measures and fields as an earlier solve's (or as the context's own route
    // class) shares that one's frozen schema instead of building it again.
    ComPtr<IFeatureClass>
    CreateOutputClass(IWorkspace* workspace,
                      const std::u16string& name,
                      std::int32_t shapeType,
                      const std::vector<std::pair<std::u16string, std::int32_t>>& fields,
                      bool measured = false);

    // The positions found so far in a class's fields: shared by every class of the same fields
    // object (the classes a repeated solve makes alike, an input class from solve to solve).
    std::shared_ptr<FieldPositions> PositionsOf(IClass* cls);

    // ISolverContext
    HRESULT get_Solver(IUnknown** solver) override;
    HRESULT get_Agents(IAgentSet** agents) override;
    HRESULT get_Result(IUnknown** result) override;
    HRESULT get_ClassCount(std::int32_t* count) override;
    HRESULT get_Class(std::int32_t index, IUnknown** solverClass) override;
    HRESULT get_ClassByName(BSTR name, IUnknown** solverClass) override;
    HRESULT get_NetworkDataset(INetworkDataset** dataset) override;
    HRESULT get_NetworkQuery(INetworkQuery** query) override;
    HRESULT get_SpatialReference(ISpatialReference** reference) override;
    // ISolverContextReference
    HRESULT get_Context(ISolverContext** context) override;
    // IAgentContext
    HRESULT get_Attachment(IUnknown** attachment) override;

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_SolverContext; }

  private:
    std::vector<SolverClassObject*> AllClasses() const;
    struct OutputClassModel;

    ComPtr<INetworkDataset> m_dataset;
    ComPtr<ISpatialReference> m_reference;
    bool m_onFiles = false;
    std::optional<std::vector<NetworkSourceInfo>> m_networkSources;
    ComPtr<IWorkspace> m_workspace;
    std::string m_path;
    std::vector<AttributeInfo> m_costs;
    std::vector<ComPtr<SolverClassObject>> m_inputs;
    ComPtr<SolverClassObject> m_routes;
    ComPtr<AgentSet> m_agents;
    ComPtr<SolveResultObject> m_result;
    ComPtr<SolverObject> m_solver;
    std::vector<std::shared_ptr<OutputClassModel>> m_outputModels;
    std::vector<std::pair<ComPtr<IFields>, std::shared_ptr<FieldPositions>>> m_positions;
    ComPtr<SolverContextReference> m_referenceFace; // made at the first query for it
};

// The schema helpers the context and the solve share.
ComPtr<IFeatureClass>
CreateClass(IWorkspace* workspace,
            const std::u16string& name,
            std::int32_t shapeType,
            ISpatialReference* reference,
            const std::vector<std::pair<std::u16string, std::int32_t>>& fields,
            bool measured = false);
// Field lists of the classes.
std::vector<std::pair<std::u16string, std::int32_t>>
StopFields(const std::vector<AttributeInfo>& costs, const std::u16string& idField);
std::vector<std::pair<std::u16string, std::int32_t>>
RouteFields(const std::vector<AttributeInfo>& costs, bool closestFacility);

// Runs one solve of a context (SolveRun.cpp).
void RunSolve(SolverContextObject& context,
              const SolverSettings& settings,
              const SolverGraph& graph,
              ICancelTracker* tracker);
// Throws a solve failure with its message in the thread's error information.
[[noreturn]] void FailSolve(HRESULT hr, const std::string& message);
} // namespace rovadel::host::solver
