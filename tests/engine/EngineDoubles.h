#pragma once

// Stand-ins for what the host of this layer never hands the engine: the two directions agents of
// a context with their settings, a solver context whose result object stands for another
// context's (IResultContextWrapper) or is one of the test's own, a solver of the third kind, and
// a traversal result in front of a solve's that can hide a source, answer another source for an
// id and read unpopulated.

#include "agents/IRVCompactStreetDirectionsAgent.h"
#include "agents/IRVStreetDirectionsAgent.h"
#include "host/ComObject.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/SpatialReference.h"
#include "host/solver/CancelTracker.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <map>
#include <string>

namespace rovadel::engine_test
{
// The settings of a stand-in agent.
struct AgentSettings
{
    std::int32_t lengthUnits = 5;
    std::int32_t outputType = 0;
    std::u16string timeAttribute;
    std::u16string language;
    std::u16string style;
    ComPtr<host::ISpatialReference> outputReference;
};

inline HRESULT PutText(const std::u16string& text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = text.empty() ? nullptr : SysAllocString(text.c_str());
    return S_OK;
}

// What both agents answer: their settings (Execute and the lists are not used here).
template <class Face> class StandInAgent : public host::ComObject<Face>
{
  public:
    explicit StandInAgent(AgentSettings settings) : m_settings(std::move(settings)) {}

    HRESULT get_LengthUnits(std::int32_t* units) override
    {
        *units = m_settings.lengthUnits;
        return S_OK;
    }
    HRESULT put_LengthUnits(std::int32_t units) override
    {
        m_settings.lengthUnits = units;
        return S_OK;
    }
    HRESULT get_TimeAttributeName(BSTR* name) override
    {
        return PutText(m_settings.timeAttribute, name);
    }
    HRESULT put_TimeAttributeName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Language(BSTR* language) override { return PutText(m_settings.language, language); }
    HRESULT put_Language(BSTR) override { return E_NOTIMPL; }
    HRESULT Execute(host::ISet*, host::ICancelTracker*) override { return E_NOTIMPL; }
    HRESULT get_OutputSpatialReference(host::ISpatialReference** reference) override
    {
        *reference = nullptr;
        return m_settings.outputReference.CopyTo(reference);
    }
    HRESULT putref_OutputSpatialReference(host::ISpatialReference*) override { return E_NOTIMPL; }
    HRESULT get_AvailableLanguages(host::IStringArray**) override { return E_NOTIMPL; }
    HRESULT get_AvailableStyleNames(host::IStringArray**) override { return E_NOTIMPL; }
    HRESULT get_StyleName(BSTR* style) override { return PutText(m_settings.style, style); }
    HRESULT put_StyleName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_OutputType(std::int32_t* type) override
    {
        *type = m_settings.outputType;
        return S_OK;
    }
    HRESULT put_OutputType(std::int32_t type) override
    {
        m_settings.outputType = type;
        return S_OK;
    }

  private:
    AgentSettings m_settings;
};

class StandInStreetAgent final : public StandInAgent<IRVStreetDirectionsAgent3>
{
  public:
    using StandInAgent::StandInAgent;
    HRESULT get_DisplayTime(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_DisplayTime(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_AutoShowDirections(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_AutoShowDirections(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_DirectionsContainer(IRVStreetDirectionsContainer**) override { return E_NOTIMPL; }
};

class StandInCompactAgent final : public StandInAgent<IRVCompactStreetDirectionsAgent2>
{
  public:
    using StandInAgent::StandInAgent;
    HRESULT get_DirectionsContainer(IRVCompactStreetDirectionsContainer**) override
    {
        return E_NOTIMPL;
    }
};

// A solver of the third kind with its impedance attribute.
class StandInThirdKindSolver final
    : public host::ComObject<host::IThirdSolverKind, host::ISolverSettings>
{
  public:
    explicit StandInThirdKindSolver(std::u16string impedance) : m_impedance(std::move(impedance)) {}

    HRESULT get_OutputLines(std::int32_t* kind) override
    {
        *kind = host::kOutputShapeTrue;
        return S_OK;
    }
    HRESULT get_ImpedanceAttributeName(BSTR* name) override { return PutText(m_impedance, name); }
    HRESULT put_ImpedanceAttributeName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_AccumulateAttributeCount(std::int32_t* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT get_AccumulateAttributeName(std::int32_t, BSTR*) override { return E_INVALIDARG; }

  private:
    std::u16string m_impedance;
};

// A result object that stands for the result of context.
class WrappedResult final : public host::ComObject<host::IResultContextWrapper>
{
  public:
    explicit WrappedResult(host::ISolverContext* context) : m_context(context) {}
    HRESULT get_Context(host::ISolverContext** context) override
    {
        *context = nullptr;
        return m_context.CopyTo(context);
    }

  private:
    ComPtr<host::ISolverContext> m_context;
};

inline ComPtr<IUnknown> WrappedResultOf(host::ISolverContext* context)
{
    return host::MakeObject<WrappedResult>(context).As<IUnknown>();
}

// A solver context in front of another, through its network and agent faces too: its result
// object is `result` when one is given (the request answers resultAnswer when that is a failure),
// its solver `solver` when one is set, and the classes named in `classes` are those given there
// (null: none of that name); everything else is the inner context's.
class ContextInFront final
    : public host::ComObject<host::ISolverContext, host::INetworkContext, host::IAgentContext>
{
  public:
    explicit ContextInFront(host::ISolverContext* inner, IUnknown* result = nullptr)
        : m_inner(inner), m_result(result)
    {
    }

    std::map<std::u16string, ComPtr<IUnknown>> classes;
    HRESULT resultAnswer = S_OK;
    ComPtr<IUnknown> solver;

    HRESULT get_Solver(IUnknown** answer) override
    {
        if (!solver)
            return m_inner->get_Solver(answer);
        *answer = nullptr;
        return solver.CopyTo(answer);
    }
    // The solver context's and the agent face's agent set.
    HRESULT get_Agents(host::IAgentSet** agents) override { return m_inner->get_Agents(agents); }
    HRESULT get_Attachment(IUnknown** attachment) override
    {
        return m_inner.As<host::IAgentContext>()->get_Attachment(attachment);
    }
    HRESULT get_Result(IUnknown** result) override
    {
        if (FAILED(resultAnswer))
            return resultAnswer;
        if (!m_result)
            return m_inner->get_Result(result);
        *result = nullptr;
        return m_result.CopyTo(result);
    }
    HRESULT get_ClassCount(std::int32_t* count) override { return m_inner->get_ClassCount(count); }
    HRESULT get_Class(std::int32_t index, IUnknown** solverClass) override
    {
        return m_inner->get_Class(index, solverClass);
    }
    HRESULT get_ClassByName(BSTR name, IUnknown** solverClass) override
    {
        const auto own = classes.find(std::u16string(name));
        if (own == classes.end())
            return m_inner->get_ClassByName(name, solverClass);
        *solverClass = nullptr;
        own->second.CopyTo(solverClass);
        return *solverClass != nullptr ? S_OK : S_FALSE;
    }
    // The solver context's and the network face's network dataset.
    HRESULT get_NetworkDataset(host::INetworkDataset** dataset) override
    {
        return m_inner->get_NetworkDataset(dataset);
    }
    HRESULT get_NetworkQuery(host::INetworkQuery** query) override
    {
        return m_inner->get_NetworkQuery(query);
    }
    HRESULT get_SpatialReference(host::ISpatialReference** reference) override
    {
        return m_inner->get_SpatialReference(reference);
    }

  private:
    ComPtr<host::ISolverContext> m_inner;
    ComPtr<IUnknown> m_result;
};

// A solve's result object in front of another: its traversal result can hide sources by name,
// answer another source for an id, and read unpopulated; its update records the tracker it gets.
class ResultInFront final : public host::ComObject<host::ITraversalResult,
                                                   host::ISolveResultObject,
                                                   host::ITraversalResultUpdate>
{
  public:
    explicit ResultInFront(IUnknown* inner)
    {
        inner->QueryInterface(IidOf<host::ITraversalResult>(), m_traversal.PutVoid());
        inner->QueryInterface(IidOf<host::ISolveResultObject>(), m_state.PutVoid());
        m_inner = inner;
    }

    bool populated = true;
    std::u16string hidden;
    std::map<std::int32_t, ComPtr<host::ITraversalResultSource>> sources;
    int updates = 0;
    host::ICancelTracker* updateTracker = nullptr;

    HRESULT get_UseElementGeometry(VARIANT_BOOL* use) override
    {
        *use = populated ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_NetworkDataset(host::INetworkDataset** dataset) override
    {
        return m_traversal->get_NetworkDataset(dataset);
    }
    HRESULT get_SourceCount(std::int32_t* count) override
    {
        return m_traversal->get_SourceCount(count);
    }
    HRESULT get_Source(std::int32_t index, host::ITraversalResultSource** source) override
    {
        return m_traversal->get_Source(index, source);
    }
    HRESULT get_SourceByID(std::int32_t id, host::ITraversalResultSource** source) override
    {
        const auto own = sources.find(id);
        if (own == sources.end())
            return m_traversal->get_SourceByID(id, source);
        *source = nullptr;
        return own->second.CopyTo(source);
    }
    HRESULT get_SourceByName(BSTR name, host::ITraversalResultSource** source) override
    {
        if (std::u16string_view(name) == hidden)
        {
            *source = nullptr;
            return S_FALSE;
        }
        return m_traversal->get_SourceByName(name, source);
    }
    HRESULT get_HasValidResult(VARIANT_BOOL* valid) override
    {
        return m_state->get_HasValidResult(valid);
    }
    HRESULT
    UpdateTraversalResult(std::int32_t, std::int32_t, host::ICancelTracker* tracker) override
    {
        ++updates;
        updateTracker = tracker;
        populated = true;
        return S_OK;
    }

  private:
    ComPtr<IUnknown> m_inner;
    ComPtr<host::ITraversalResult> m_traversal;
    ComPtr<host::ISolveResultObject> m_state;
};

// An input-class source of a traversal result whose rows are those of table.
class TableSource final : public host::ComObject<host::ITraversalResultSource>
{
  public:
    TableSource(std::int32_t id, host::ITable* table) : m_id(id), m_table(table) {}
    HRESULT get_SourceKind(std::int32_t* kind) override
    {
        *kind = host::kTraversalSourceInputClass;
        return S_OK;
    }
    HRESULT get_ElementType(std::int32_t* type) override
    {
        *type = host::kElementJunction;
        return S_OK;
    }
    HRESULT get_ID(std::int32_t* id) override
    {
        *id = m_id;
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) override { return PutText(u"Stops", name); }
    HRESULT get_NetworkSource(host::INetworkSource** source) override
    {
        *source = nullptr;
        return S_FALSE;
    }
    HRESULT get_Table(host::ITable** table) override
    {
        *table = nullptr;
        return m_table.CopyTo(table);
    }

  private:
    std::int32_t m_id;
    ComPtr<host::ITable> m_table;
};
// A row in front of another that answers a copy of value at field index.
class RowWithValue final : public host::ComObject<host::IRowBuffer>
{
  public:
    RowWithValue(host::IRowBuffer* inner, std::int32_t index, const VARIANT& value)
        : m_inner(inner), m_index(index)
    {
        VariantInit(&m_value);
        VariantCopy(&m_value, &value);
    }
    ~RowWithValue() override { VariantClear(&m_value); }
    HRESULT get_Value(std::int32_t index, VARIANT* value) override
    {
        return index == m_index ? VariantCopy(value, &m_value) : m_inner->get_Value(index, value);
    }
    HRESULT put_Value(std::int32_t, VARIANT) override { return E_NOTIMPL; }
    HRESULT get_Fields(host::IFields** fields) override { return m_inner->get_Fields(fields); }

  private:
    ComPtr<host::IRowBuffer> m_inner;
    std::int32_t m_index;
    VARIANT m_value;
};
} // namespace rovadel::engine_test
