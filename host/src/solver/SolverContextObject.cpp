/*
 * Implements the COM objects of a solver context and the functions that create one. Build reads
 * the network's attributes, makes a workspace in memory or in a GeoPackage, creates the input and
 * route classes there, and attaches the solver last. A solve's output comes in through Publish,
 * which drops the former output by way of Invalidate and points the lasting route class at the new
 * table. Getters report a null out pointer as E_POINTER, and lookups by name or ID answer S_FALSE
 * when nothing matches. Teardown releases tables before it removes the file that held them.
 */
#include "gdal/GdalPart.h"
#include "geodatabase/GdbSupport.h"
#include "geodatabase/MemoryWorkspace.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/MemoryWorkspace.h"
#include "host/geometry/Geometry.h"
#include "host/solver/Agents.h"
#include "host/solver/SolverFactory.h"
#include "platform/com/Boundary.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OutParams.h"
#include "solver/SolveInputs.h"
#include "solver/SolverObjects.h"

#include <atomic>
#include <new>
#include <string>

namespace rovadel::host::solver
{
namespace
{
using com::PutText;

// Gives the caller a reference of its own to an object kept elsewhere. A null object is a valid
// answer too: the caller then gets null with S_OK, so it has to test the pointer as well as the
// result.
template <class I> HRESULT Hand(I* object, I** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = object;
    if (object != nullptr)
        object->AddRef();
    return S_OK;
}

// Builds one field and returns its reading face. Text fields get a length of 255, other types keep
// what the new field object starts with, and only a geometry field needs a definition.
ComPtr<IField>
NewField(const std::u16string& name, std::int32_t type, IGeometryDef* definition = nullptr)
{
    ComPtr<IFieldEdit> field;
    Check(CreateFieldObject(field.Put()));
    BSTR text = gdb::NewBstr(name);
    const HRESULT hr = field->put_Name(text);
    // Freed before hr is checked, because Check leaves the function on failure and the string
    // would be lost.
    SysFreeString(text);
    Check(hr);
    Check(field->put_Type(type));
    if (type == kFieldString)
        Check(field->put_Length(255));
    if (definition != nullptr)
        Check(field->putref_GeometryDef(definition));
    return field.As<IField>();
}

// Shared by all contexts, because GDAL's memory files live in one namespace for the process. The
// atomic increment keeps two contexts made at the same time from getting the same path.
std::atomic<unsigned> g_workspaces{0};

// Removes a solve's GeoPackage in GDAL's memory (such a file exists only once GDAL is loaded).
void RemoveSolveFile(const std::string& path)
{
    if (const detail::GdalPart* gdal = detail::GdalIfLoaded())
        gdal->removeMemoryFile(path);
}
} // namespace

// ---- schema helpers
// --------------------------------------------------------------------------------

ComPtr<IFeatureClass>
CreateClass(IWorkspace* workspace,
            const std::u16string& name,
            std::int32_t shapeType,
            ISpatialReference* reference,
            const std::vector<std::pair<std::u16string, std::int32_t>>& fields,
            bool measured)
{
    // ObjectID and Shape always come first, followed by the caller's fields in the order given. An
    // empty list is fine and leaves a class with those two alone.
    ComPtr<IFieldsEdit> all;
    Check(CreateFieldsObject(all.Put()));
    Check(all->AddField(NewField(u"ObjectID", kFieldObjectId).Get()));
    ComPtr<IGeometryDefEdit> definition;
    Check(CreateGeometryDef(definition.Put()));
    Check(definition->put_GeometryType(shapeType));
    if (measured)
        Check(definition->put_HasM(VARIANT_TRUE));
    // With no reference the definition stays as it was made, and the class is created without one
    // being set.
    if (reference != nullptr)
        Check(definition->putref_SpatialReference(reference));
    Check(all->AddField(
        NewField(u"Shape", kFieldGeometry, definition.As<IGeometryDef>().Get()).Get()));
    for (const auto& [fieldName, type] : fields)
        Check(all->AddField(NewField(fieldName, type).Get()));
    ComPtr<IFeatureWorkspace> features;
    Check(workspace->QueryInterface(IidOf<IFeatureWorkspace>(), features.PutVoid()));
    BSTR className = gdb::NewBstr(name);
    BSTR shapeName = gdb::NewBstr(std::u16string_view(u"Shape"));
    ComPtr<IFeatureClass> created;
    const HRESULT hr =
        features->CreateFeatureClass(className, all.Get(), &ids::CLSID_FeatureObject, nullptr,
                                     kFeatureTypeSimple, shapeName, nullptr, created.Put());
    SysFreeString(className);
    SysFreeString(shapeName);
    // Checked only now, after both strings are freed, so a failed creation does not leak them.
    Check(hr);
    return created;
}

std::vector<std::pair<std::u16string, std::int32_t>>
StopFields(const std::vector<AttributeInfo>& costs, const std::u16string& idField)
{
    std::vector<std::pair<std::u16string, std::int32_t>> fields = {
        {u"Name", kFieldString},
        {u"RouteName", kFieldString},
        {u"Sequence", kFieldInteger},
        {u"LocationType", kFieldInteger},
        {u"CurbApproach", kFieldInteger},
        {u"SourceID", kFieldInteger},
        {u"SourceOID", kFieldInteger},
        {u"PosAlong", kFieldDouble},
        {u"SideOfEdge", kFieldInteger},
        {u"ArriveCurbApproach", kFieldInteger},
        {u"DepartCurbApproach", kFieldInteger},
        {u"TimeWindowStart", kFieldDate},
        {u"TimeWindowEnd", kFieldDate},
        {u"ArriveTime", kFieldDate},
        {u"ArriveTimeUTC", kFieldDate},
        {u"DepartTime", kFieldDate},
        {u"DepartTimeUTC", kFieldDate},
        {u"Status", kFieldInteger},
    };
    // An empty name means no such column. Otherwise one integer column, StopOID for example,
    // follows the fixed ones.
    if (!idField.empty())
        fields.emplace_back(idField, kFieldInteger);
    // The prefix is the outer loop, so columns are grouped by kind. Two costs named Minutes and
    // Length give Attr_Minutes, Attr_Length, Cumul_Minutes and so on, eight columns in all.
    for (const char16_t* prefix : {u"Attr_", u"Cumul_", u"Wait_", u"Violation_"})
        for (const AttributeInfo& cost : costs)
            fields.emplace_back(prefix + cost.name, kFieldDouble);
    return fields;
}

std::vector<std::pair<std::u16string, std::int32_t>>
RouteFields(const std::vector<AttributeInfo>& costs, bool closestFacility)
{
    // The same costs and mode must always give the same list in the same order, since
    // CreateOutputClass reuses a schema only when the whole list is equal.
    std::vector<std::pair<std::u16string, std::int32_t>> fields = {{u"Name", kFieldString}};
    // A closest facility route is described by its two ends and its rank, any other route by how
    // many stops it has and which come first and last.
    if (closestFacility)
    {
        fields.insert(fields.end(), {{u"IncidentID", kFieldInteger},
                                     {u"FacilityID", kFieldInteger},
                                     {u"FacilityRank", kFieldInteger},
                                     {u"IncidentCurbApproach", kFieldInteger},
                                     {u"FacilityCurbApproach", kFieldInteger}});
    }
    else
    {
        fields.insert(fields.end(), {{u"StopCount", kFieldInteger},
                                     {u"FirstStopID", kFieldInteger},
                                     {u"LastStopID", kFieldInteger}});
    }
    fields.insert(fields.end(), {{u"StartTime", kFieldDate},
                                 {u"StartTimeUTC", kFieldDate},
                                 {u"EndTime", kFieldDate},
                                 {u"EndTimeUTC", kFieldDate}});
    // Three columns for each cost, again grouped by prefix, so two costs add six.
    for (const char16_t* prefix : {u"Total_", u"TotalWait_", u"TotalViolation_"})
        for (const AttributeInfo& cost : costs)
            fields.emplace_back(prefix + cost.name, kFieldDouble);
    return fields;
}

// ---- agent set ---------------------------------------------------------------------------------

HRESULT AgentSet::get_Count(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_agents.size());
    return S_OK;
}

// Indexes count from 0 in the order agents were added. Removing one moves the later agents down by
// one, so an index should not be kept across changes.
HRESULT AgentSet::get_Item(std::int32_t index, IUnknown** agent)
{
    if (agent == nullptr)
        return E_POINTER;
    *agent = nullptr;
    if (index < 0 || index >= static_cast<std::int32_t>(m_agents.size()))
        return E_INVALIDARG;
    return m_agents[static_cast<std::size_t>(index)].second.CopyTo(agent);
}

HRESULT AgentSet::get_ItemName(std::int32_t index, BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    if (index < 0 || index >= static_cast<std::int32_t>(m_agents.size()))
        return E_INVALIDARG;
    return PutText(name, m_agents[static_cast<std::size_t>(index)].first);
}

HRESULT AgentSet::get_ItemByName(BSTR name, IUnknown** agent)
{
    if (agent == nullptr)
        return E_POINTER;
    *agent = nullptr;
    // The text conversions can throw, and a COM caller must get an HRESULT instead, so the work
    // runs inside the boundary helper.
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const std::string wanted = gdb::ToUtf8(TextOf(name));
            // Names match whatever their case. Add keeps them unique in that sense, so the first
            // match is the only one.
            for (const auto& [n, a] : m_agents)
                if (gdb::EqualNoCase(gdb::ToUtf8(n), wanted))
                    return a.CopyTo(agent);
            return S_FALSE;
        });
}

HRESULT AgentSet::Add(BSTR name, IUnknown* agent)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const std::u16string text = TextOf(name);
            if (text.empty())
                return E_INVALIDARG;
            // A name already in the set gets the new agent in place and keeps its index and first
            // spelling. Adding Barriers and then BARRIERS leaves one entry, still called Barriers,
            // that holds the second agent.
            for (auto& [n, a] : m_agents)
                if (gdb::EqualNoCase(gdb::ToUtf8(n), gdb::ToUtf8(text)))
                {
                    a = agent;
                    return S_OK;
                }
            m_agents.emplace_back(text, ComPtr<IUnknown>(agent));
            return S_OK;
        });
}

void AgentSet::InvalidateSolveData() const
{
    // A copy: an agent may change the set while it is told.
    const std::vector<std::pair<std::u16string, ComPtr<IUnknown>>> agents = m_agents;
    // GetErrorInfo takes the thread's error object away, so it is held here and put back after the
    // loop. Otherwise calls made by the agents could replace the error that the caller is about to
    // report.
    ComPtr<IErrorInfo> error;
    GetErrorInfo(0, error.Put());
    for (const auto& entry : agents)
    {
        ComPtr<IRVAgent> agent;
        // Entries that are null or lack the agent face are passed over. What an agent returns is
        // not looked at, so one that fails does not keep the others from being told.
        if (entry.second && SUCCEEDED(entry.second.As(agent)) && agent)
            agent->InvalidateSolveData();
    }
    SetErrorInfo(0, error.Get());
}

HRESULT AgentSet::Remove(BSTR name)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const std::string wanted = gdb::ToUtf8(TextOf(name));
            for (auto it = m_agents.begin(); it != m_agents.end(); ++it)
                if (gdb::EqualNoCase(gdb::ToUtf8(it->first), wanted))
                {
                    // Erasing makes the iterator unusable, so the method returns at once instead
                    // of going on with the loop.
                    m_agents.erase(it);
                    return S_OK;
                }
            return S_FALSE;
        });
}

// ---- property set ------------------------------------------------------------------------------

PropertySet::~PropertySet()
{
    // The entries hold plain VARIANTs, whose strings and references are given back only by
    // VariantClear.
    for (Entry& e : m_entries)
        VariantClear(&e.value);
}

PropertySet::Entry* PropertySet::Find(const std::u16string& name)
{
    // The same text needs no case folding; names are compared in their order either way.
    for (Entry& e : m_entries)
        if (e.name == name || gdb::EqualNoCase(gdb::ToUtf8(e.name), gdb::ToUtf8(name)))
            return &e;
    return nullptr;
}

// The host's own way to set a value: it overwrites an entry even if that is already read-only,
// which SetProperty refuses. An entry that a caller made earlier under this name becomes read-only
// as well.
void PropertySet::SetReadOnly(const std::u16string& name, const VARIANT& value)
{
    Entry* e = Find(name);
    if (e == nullptr)
    {
        m_entries.push_back(Entry{name, {}, true});
        e = &m_entries.back();
        // Must come before the VariantClear below, which may only be given an initialised VARIANT.
        VariantInit(&e->value);
    }
    VariantClear(&e->value);
    Check(VariantCopy(&e->value, &value));
    e->readOnly = true;
}

HRESULT PropertySet::get_Count(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_entries.size());
    return S_OK;
}

HRESULT PropertySet::GetProperty(BSTR name, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    // Sets the value to empty before the lookup, so a miss or an error still leaves the caller
    // something it can clear. The old content is not released, so the caller must pass a VARIANT
    // that owns nothing.
    VariantInit(value);
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const Entry* e = Find(TextOf(name));
            if (e == nullptr)
                return S_FALSE;
            return VariantCopy(value, &e->value);
        });
}

HRESULT PropertySet::SetProperty(BSTR name, VARIANT value)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            const std::u16string text = TextOf(name);
            if (text.empty())
                return E_INVALIDARG;
            Entry* e = Find(text);
            // A read-only entry keeps its value and the answer is S_FALSE. That counts as success
            // for the SUCCEEDED macro, so a caller who wants to know must compare the code itself.
            if (e != nullptr && e->readOnly)
                return S_FALSE;
            if (e == nullptr)
            {
                m_entries.push_back(Entry{text, {}, false});
                e = &m_entries.back();
                // A new entry is initialised here so that new and existing entries can share the
                // clear and copy below.
                VariantInit(&e->value);
            }
            VariantClear(&e->value);
            return VariantCopy(&e->value, &value);
        });
}

// ---- traversal-result sources
// --------------------------------------------------------------------

HRESULT TraversalSource::get_SourceKind(std::int32_t* kind)
{
    if (kind == nullptr)
        return E_POINTER;
    *kind = m_kind;
    return S_OK;
}
HRESULT TraversalSource::get_ElementType(std::int32_t* type)
{
    if (type == nullptr)
        return E_POINTER;
    *type = m_elementType;
    return S_OK;
}
HRESULT TraversalSource::get_ID(std::int32_t* id)
{
    if (id == nullptr)
        return E_POINTER;
    *id = m_id;
    return S_OK;
}
HRESULT TraversalSource::get_Name(BSTR* name) { return PutText(name, m_name); }
HRESULT TraversalSource::get_NetworkSource(INetworkSource** source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    // A source with no network source behind it is not an error: the caller gets null and S_FALSE.
    if (!m_source)
        return S_FALSE;
    return m_source.CopyTo(source);
}
// Unlike get_NetworkSource, a missing table is reported as null with S_OK, because Hand accepts a
// null object.
HRESULT TraversalSource::get_Table(ITable** table) { return Hand(m_table.Get(), table); }

// ---- the result object
// ---------------------------------------------------------------------------

SolveResultObject::SolveResultObject(INetworkDataset* dataset, SolverClassObject* routes)
    : m_dataset(dataset), m_routes(routes), m_emptyRoutes(routes->Inner()),
      m_properties(MakeObject<PropertySet>())
{
    // Sets the traversal order property at once, so the property set has it before the first
    // solve. By now m_emptyRoutes holds the feature class the route class was built on, to which
    // it returns whenever there is no result.
    Invalidate();
}

SolveResultObject::~SolveResultObject()
{
    // With this cleared, Invalidate leaves the route class pointing where it is, and goes on to
    // drop the output and remove its file.
    m_routes = nullptr;
    Invalidate();
}

namespace
{
const std::u16string& ForwardOrderName()
{
    static const std::u16string name = u"FeaturesPopulatedInForwardTraversalOrder";
    return name;
}
} // namespace

void SolveResultObject::Invalidate()
{
    // Copied first because resetting m_output on the next line loses the path, which is still
    // needed to remove the file.
    const std::string path = m_output.path;
    m_output = SolveOutput{};
    m_valid = false;
    // The route class holds a reference to the last solve's table. Moving it back to the empty
    // class lets go of that table before the file is removed.
    if (m_routes)
        m_routes->Retarget(m_emptyRoutes.Get());
    // A solve kept in plain memory has no path, so there is no file to remove.
    if (!path.empty())
        RemoveSolveFile(path);
    // With no result the order property goes back to true, so a false from an earlier solve does
    // not linger.
    VARIANT forward;
    VariantInit(&forward);
    forward.vt = VT_BOOL;
    forward.boolVal = VARIANT_TRUE;
    m_properties->SetReadOnly(ForwardOrderName(), forward);
}

void SolveResultObject::Publish(SolveOutput output)
{
    // Runs before the new output is stored: the former tables are released and their file is
    // removed, and m_output.path still names the old file at that point.
    Invalidate();
    m_output = std::move(output);
    m_valid = true;
    // Callers who already hold the route class see the new rows through the same object. The table
    // is taken from m_output because the parameter has been moved from.
    m_routes->Retarget(m_output.routes.Get());
    VARIANT forward;
    VariantInit(&forward);
    forward.vt = VT_BOOL;
    forward.boolVal = m_output.forward ? VARIANT_TRUE : VARIANT_FALSE;
    m_properties->SetReadOnly(ForwardOrderName(), forward);
}

HRESULT SolveResultObject::get_HasValidResult(VARIANT_BOOL* valid)
{
    if (valid == nullptr)
        return E_POINTER;
    *valid = m_valid ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT SolveResultObject::get_Properties(IPropertySet** properties)
{
    return Hand<IPropertySet>(m_properties.Get(), properties);
}

HRESULT SolveResultObject::get_UseElementGeometry(VARIANT_BOOL* populated)
{
    // Reads the same flag as get_HasValidResult, so the two always agree.
    if (populated == nullptr)
        return E_POINTER;
    *populated = m_valid ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT SolveResultObject::get_NetworkDataset(INetworkDataset** dataset)
{
    return Hand<INetworkDataset>(m_dataset.Get(), dataset);
}

HRESULT SolveResultObject::get_SourceCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(m_output.sources.size());
    return S_OK;
}

HRESULT SolveResultObject::get_Source(std::int32_t index, ITraversalResultSource** source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    if (index < 0 || index >= static_cast<std::int32_t>(m_output.sources.size()))
        return E_INVALIDARG;
    return Hand<ITraversalResultSource>(m_output.sources[static_cast<std::size_t>(index)].Get(),
                                        source);
}

// Looks for the source's own ID, which need not be its index in get_Source. The first match is
// returned.
HRESULT SolveResultObject::get_SourceByID(std::int32_t id, ITraversalResultSource** source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    for (const auto& s : m_output.sources)
        if (s->Id() == id)
            return Hand<ITraversalResultSource>(s.Get(), source);
    return S_FALSE;
}

HRESULT SolveResultObject::get_SourceByName(BSTR name, ITraversalResultSource** source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    const std::u16string wanted = TextOf(name);
    // The text must match exactly, case included, unlike the names in AgentSet and PropertySet.
    for (const auto& s : m_output.sources)
        if (s->Name() == wanted)
            return Hand<ITraversalResultSource>(s.Get(), source);
    return S_FALSE;
}

HRESULT
SolveResultObject::get_ElementGeometry(std::int32_t type, std::int32_t eid, IGeometry** shape)
{
    if (shape == nullptr)
        return E_POINTER;
    *shape = nullptr;
    ComPtr<INetworkElementGeometry> geometry;
    // The shape comes from the network dataset and not from the solve's tables, so this does not
    // depend on a valid result. A dataset without the geometry face gives E_NOINTERFACE.
    if (FAILED(m_dataset->QueryInterface(IidOf<INetworkElementGeometry>(), geometry.PutVoid())))
        return E_NOINTERFACE;
    return geometry->get_ElementGeometry(type, eid, shape);
}

HRESULT SolveResultObject::get_ElementTable(std::int32_t kind, ITable** table)
{
    if (table == nullptr)
        return E_POINTER;
    *table = nullptr;
    // Routes are answered with the context's lasting class, so they can be fetched before any
    // solve and stay current through later ones. The other kinds exist only in a solve's output.
    if (kind == kTraversalRoutes)
        return Hand<ITable>(m_routes.Get(), table);
    IFeatureClass* chosen = nullptr;
    // A kind that ElementClass does not know is the caller's error. A known kind whose class is
    // null is reported separately below.
    if (!m_output.ElementClass(kind, chosen))
        return E_INVALIDARG;
    if (chosen == nullptr)
        return E_UNEXPECTED; // no valid solve
    return chosen->QueryInterface(IidOf<ITable>(), reinterpret_cast<void**>(table));
}

// ObjectID is the name CreateClass gives the first field of each class, so the two have to be
// changed together.
HRESULT SolveResultObject::get_TraversalResultIDFieldName(BSTR* name)
{
    return PutText(name, u"ObjectID");
}
HRESULT SolveResultObject::get_SourceIDFieldName(BSTR* name) { return PutText(name, u"SourceID"); }
HRESULT SolveResultObject::get_SourceOIDFieldName(BSTR* name)
{
    return PutText(name, u"SourceOID");
}
HRESULT SolveResultObject::get_ElementIDFieldName(BSTR* name) { return PutText(name, u"EID"); }
HRESULT SolveResultObject::get_FromPositionFieldName(BSTR* name)
{
    return PutText(name, u"FromPosition");
}
HRESULT SolveResultObject::get_ToPositionFieldName(BSTR* name)
{
    return PutText(name, u"ToPosition");
}
HRESULT SolveResultObject::get_FromJunctionIDFieldName(BSTR* name)
{
    return PutText(name, u"FromJunctionID");
}
HRESULT SolveResultObject::get_ToJunctionIDFieldName(BSTR* name)
{
    return PutText(name, u"ToJunctionID");
}
HRESULT SolveResultObject::get_FromEdgeIDFieldName(BSTR* name)
{
    return PutText(name, u"FromEdgeID");
}
HRESULT SolveResultObject::get_ToEdgeIDFieldName(BSTR* name) { return PutText(name, u"ToEdgeID"); }

// The arguments are ignored: the answer depends only on whether a solve's result is in place.
HRESULT SolveResultObject::UpdateTraversalResult(std::int32_t, std::int32_t, ICancelTracker*)
{
    // The tables are written by the solve itself; there is nothing left to populate.
    return m_valid ? S_OK : E_UNEXPECTED;
}

// ---- the context
// ---------------------------------------------------------------------------------

HRESULT SolverContextReference::get_Context(ISolverContext** context)
{
    if (context == nullptr)
        return E_POINTER;
    *context = nullptr;
    // The link back to the context is a plain pointer that the context clears through Forget when
    // it is destroyed. A face that a caller keeps longer answers E_UNEXPECTED from then on.
    if (m_context == nullptr)
        return E_UNEXPECTED;
    return Hand<ISolverContext>(m_context, context);
}

SolverContextObject::~SolverContextObject()
{
    // Callers may still hold the reference face or the solver after the context is gone, so both
    // lose their link back before anything else is taken down.
    if (m_referenceFace)
        m_referenceFace->Forget();
    if (m_solver)
        m_solver->Attach(nullptr);
    // The order matters: first the objects that hold tables, then the workspace, and last the file
    // in which the workspace lives.
    m_result = nullptr;
    m_inputs.clear();
    m_routes = nullptr;
    m_workspace = nullptr;
    if (!m_path.empty())
        RemoveSolveFile(m_path);
}

const std::vector<NetworkSourceInfo>& SolverContextObject::NetworkSources()
{
    // The sources are read once and kept, so a source added to the dataset later is not seen. The
    // list is stored only when complete, so a failure on the way leaves nothing behind and the
    // next call starts again.
    if (m_networkSources)
        return *m_networkSources;
    std::vector<NetworkSourceInfo> sources;
    std::int32_t sourceCount = 0;
    Check(m_dataset->get_SourceCount(&sourceCount));
    ComPtr<IFeatureClassContainer> container;
    // The result is ignored on purpose, as the container is optional. Without it, or without a
    // class of that name, the source is listed with a null table.
    m_dataset->QueryInterface(IidOf<IFeatureClassContainer>(), container.PutVoid());
    for (std::int32_t i = 0; i < sourceCount; ++i)
    {
        NetworkSourceInfo info;
        Check(m_dataset->get_Source(i, info.source.Put()));
        BSTR name = nullptr;
        Check(info.source->get_ID(&info.id));
        Check(info.source->get_ElementType(&info.elementType));
        Check(info.source->get_Name(&name));
        if (container)
        {
            ComPtr<IFeatureClass> cls;
            if (SUCCEEDED(container->get_ClassByName(name, cls.Put())) && cls)
                cls->QueryInterface(IidOf<ITable>(), info.table.PutVoid());
        }
        info.name = TextOf(name);
        SysFreeString(name);
        sources.push_back(std::move(info));
    }
    m_networkSources = std::move(sources);
    return *m_networkSources;
}

ComPtr<IWorkspace> SolverContextObject::NewSolveWorkspace(std::string* path)
{
    ComPtr<IWorkspace> workspace;
    // The path tells the caller whether there is a file to remove later: it is empty for memory
    // storage. For files the counter is raised before use, so the first path is
    // /vsimem/rovadel_solver_1.gpkg.
    if (!m_onFiles)
    {
        path->clear();
        Check(CreateMemoryWorkspace(workspace.Put()));
        return workspace;
    }
    *path = "/vsimem/rovadel_solver_" + std::to_string(++g_workspaces) + ".gpkg";
    Check(CreateGeoPackageWorkspace(*path, workspace.Put()));
    return workspace;
}

// Remembers what a memory output class was asked to be, next to the schema it got. Name, shape
// type, measured flag and fields are the key, and schema is what a later class is made from.
struct SolverContextObject::OutputClassModel
{
    std::u16string name;
    std::int32_t shapeType = 0;
    bool measured = false;
    std::vector<std::pair<std::u16string, std::int32_t>> fields;
    gdb::MemorySchema schema;
};

ComPtr<IFeatureClass> SolverContextObject::CreateOutputClass(
    IWorkspace* workspace,
    const std::u16string& name,
    std::int32_t shapeType,
    const std::vector<std::pair<std::u16string, std::int32_t>>& fields,
    bool measured)
{
    // Only memory tables can be made from a kept schema, so in any other workspace the class is
    // built field by field each time.
    auto* memory = dynamic_cast<gdb::MemoryWorkspace*>(workspace);
    if (memory == nullptr)
        return CreateClass(workspace, name, shapeType, m_reference.Get(), fields, measured);
    // Every part of the request must be equal, including the order of the fields. The spatial
    // reference is not compared because each class made here uses the context's own m_reference.
    for (const auto& model : m_outputModels)
        if (model->name == name && model->shapeType == shapeType && model->measured == measured &&
            model->fields == fields)
        {
            ComPtr<gdb::MemoryTable> table = memory->CreateLike(gdb::ToUtf8(name), model->schema);
            return ComPtr<IFeatureClass>(static_cast<IFeatureClass*>(table.Get()));
        }
    ComPtr<IFeatureClass> created =
        CreateClass(workspace, name, shapeType, m_reference.Get(), fields, measured);
    if (auto* table = dynamic_cast<gdb::MemoryTable*>(created.Get()))
    {
        auto model = std::make_shared<OutputClassModel>();
        model->name = name;
        model->shapeType = shapeType;
        model->measured = measured;
        model->fields = fields;
        model->schema = table->Schema();
        // One model is kept per name. If a class is asked for again with other fields, its new
        // model replaces the old one, so the list does not grow with each change.
        std::erase_if(m_outputModels, [&](const auto& m) { return m->name == name; });
        m_outputModels.push_back(std::move(model));
    }
    return created;
}

// Returns the positions kept for a class's fields object, or a new empty set that later calls with
// the same object will share.
std::shared_ptr<FieldPositions> SolverContextObject::PositionsOf(IClass* cls)
{
    ComPtr<IFields> fields;
    Check(cls->get_Fields(fields.Put()));
    // Compares the objects and not their contents. Each entry holds a reference to its fields
    // object, so that address cannot pass to another object while the entry stands.
    for (const auto& [known, positions] : m_positions)
        if (known.Get() == fields.Get())
            return positions;
    // Classes whose fields objects are not shared (a GeoPackage's) come and go: keep a few.
    constexpr std::size_t kMostKept = 16;
    // The oldest entry goes before a new one is added, so there are never more than 16. Anyone
    // still using its positions keeps them alive through the shared pointer.
    if (m_positions.size() >= kMostKept)
        m_positions.erase(m_positions.begin());
    m_positions.emplace_back(fields, std::make_shared<FieldPositions>());
    return m_positions.back().second;
}

// Has to succeed before the context is used, since the other methods take m_dataset, m_routes,
// m_result and m_solver as present. The attributes are read first because each cost adds columns
// to the classes made after them.
void SolverContextObject::Build(INetworkDataset* dataset, bool closestFacility, bool onFiles)
{
    m_dataset = dataset;
    m_onFiles = onFiles;
    ComPtr<INetworkSpatialReference> spatial;
    // A dataset without this face leaves m_reference null, and the classes are made without a
    // spatial reference. If the face is there but fails, that is an error.
    if (SUCCEEDED(dataset->QueryInterface(IidOf<INetworkSpatialReference>(), spatial.PutVoid())))
        Check(spatial->get_SpatialReference(m_reference.Put()));

    std::int32_t count = 0;
    Check(dataset->get_AttributeCount(&count));
    std::u16string timeImpedance;
    std::vector<std::u16string> restrictions;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<INetworkAttribute> attribute;
        Check(dataset->get_Attribute(i, attribute.Put()));
        std::int32_t usage = 0;
        Check(attribute->get_UsageType(&usage));
        AttributeInfo info;
        BSTR name = nullptr;
        Check(attribute->get_Name(&name));
        info.name = TextOf(name);
        SysFreeString(name);
        // A restriction the network keeps for another mode (walking, say) is left to the caller.
        ComPtr<INetworkAttribute2> defaults;
        // Starts as true, so an attribute that lacks the newer face counts as used by default.
        VARIANT_BOOL byDefault = VARIANT_TRUE;
        if (SUCCEEDED(attribute->QueryInterface(IidOf<INetworkAttribute2>(), defaults.PutVoid())))
            Check(defaults->get_UseByDefault(&byDefault));
        if (usage == kUsageRestriction && byDefault != VARIANT_FALSE)
            restrictions.push_back(info.name);
        // Only costs go further, since m_costs decides the columns of the classes and the choice
        // of impedance.
        if (usage != kUsageCost)
            continue;
        Check(attribute->get_ID(&info.id));
        Check(attribute->get_Units(&info.units));
        // Takes the first cost measured in time. The range test relies on the time units being
        // numbered without a gap from seconds to days.
        if (timeImpedance.empty() && info.units >= kUnitsSeconds && info.units <= kUnitsDays)
            timeImpedance = info.name;
        m_costs.push_back(info);
    }
    // Time wins over the order of the attributes. With Length in metres followed by Minutes in
    // minutes, the impedance is Minutes; with Length alone it is Length; with no cost at all the
    // name is empty.
    const std::u16string impedance =
        !timeImpedance.empty() ? timeImpedance
                               : (m_costs.empty() ? std::u16string() : m_costs.front().name);

    m_workspace = NewSolveWorkspace(&m_path);
    // Creates a point class in the new workspace and puts a solver class marked as input in front
    // of it. The order of these calls sets the indexes that get_Class uses.
    auto input = [&](const std::u16string& name, const std::u16string& idField)
    {
        m_inputs.push_back(MakeObject<SolverClassObject>(
            name, true,
            CreateClass(m_workspace.Get(), name, kGeometryPoint, m_reference.Get(),
                        StopFields(m_costs, idField))
                .Get()));
    };
    if (closestFacility)
    {
        input(u"Incidents", u"IncidentOID");
        input(u"Facilities", u"FacilityOID");
    }
    else
    {
        input(u"Stops", u"StopOID");
    }
    const std::u16string routeName = closestFacility ? u"CFRoutes" : u"Routes";
    // Made as a solve's route class is, so that the first solve's shares its schema.
    m_routes = MakeObject<SolverClassObject>(
        routeName, false,
        CreateOutputClass(m_workspace.Get(), routeName, kGeometryPolyline,
                          RouteFields(m_costs, closestFacility))
            .Get());
    m_agents = MakeObject<AgentSet>();
    // Must be made while the route class still stands for the class created above, because the
    // result keeps that one as the empty class to go back to.
    m_result = MakeObject<SolveResultObject>(dataset, m_routes.Get());
    m_solver = MakeObject<SolverObject>(closestFacility, impedance, m_costs, restrictions);
    // Attached last, when the classes, the agents and the result are all there for the solver to
    // reach through the context.
    m_solver->Attach(this);
}

// Lists the inputs in the order they were made, then the route class. The pointers are borrowed
// and carry no reference, so they are good only while the context holds the classes.
std::vector<SolverClassObject*> SolverContextObject::AllClasses() const
{
    std::vector<SolverClassObject*> all;
    for (const auto& c : m_inputs)
        all.push_back(c.Get());
    all.push_back(m_routes.Get());
    return all;
}

HRESULT SolverContextObject::get_Solver(IUnknown** solver)
{
    if (solver == nullptr)
        return E_POINTER;
    *solver = nullptr;
    return m_solver->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(solver));
}

HRESULT SolverContextObject::get_Agents(IAgentSet** agents)
{
    return Hand<IAgentSet>(m_agents.Get(), agents);
}

HRESULT SolverContextObject::get_Result(IUnknown** result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    return m_result->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(result));
}

HRESULT SolverContextObject::get_ClassCount(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<std::int32_t>(AllClasses().size());
    return S_OK;
}

HRESULT SolverContextObject::get_Class(std::int32_t index, IUnknown** solverClass)
{
    if (solverClass == nullptr)
        return E_POINTER;
    *solverClass = nullptr;
    const auto all = AllClasses();
    // A closest facility context has Incidents at 0, Facilities at 1 and CFRoutes at 2, so index 3
    // is refused. A route context has Stops at 0 and Routes at 1.
    if (index < 0 || index >= static_cast<std::int32_t>(all.size()))
        return E_INVALIDARG;
    return all[static_cast<std::size_t>(index)]->QueryInterface(
        IidOf<IUnknown>(), reinterpret_cast<void**>(solverClass));
}

HRESULT SolverContextObject::get_ClassByName(BSTR name, IUnknown** solverClass)
{
    if (solverClass == nullptr)
        return E_POINTER;
    *solverClass = nullptr;
    const std::u16string wanted = TextOf(name);
    // Exact comparison, case included: stops does not find Stops and gives S_FALSE.
    for (SolverClassObject* c : AllClasses())
        if (c->Name() == wanted)
            return c->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(solverClass));
    return S_FALSE;
}

HRESULT SolverContextObject::get_NetworkDataset(INetworkDataset** dataset)
{
    return Hand<INetworkDataset>(m_dataset.Get(), dataset);
}

HRESULT SolverContextObject::get_NetworkQuery(INetworkQuery** query)
{
    if (query == nullptr)
        return E_POINTER;
    *query = nullptr;
    // The query is another face of the dataset itself, so a dataset that does not offer it has its
    // own error code passed on.
    return m_dataset->QueryInterface(IidOf<INetworkQuery>(), reinterpret_cast<void**>(query));
}

HRESULT SolverContextObject::get_SpatialReference(ISpatialReference** reference)
{
    return Hand<ISpatialReference>(m_reference.Get(), reference);
}

HRESULT SolverContextObject::QueryInterface(REFIID iid, void** out)
{
    // The context's own answer first, so that a refusal of the face holds.
    const HRESULT hr = ComObject::QueryInterface(iid, out);
    // Every other interface, and every failure, is answered by the base as it stands. Only
    // ISolverContextReference is served by a separate object.
    if (FAILED(hr) || !(iid == IidOf<ISolverContextReference>()))
        return hr;
    Release(); // the caller's reference keeps the context
    *out = nullptr;
    // Made at the first request and then reused, so repeated queries return the same face.
    if (!m_referenceFace)
    {
        // Allocated without throwing, because this method runs outside the boundary helper and has
        // to report lack of memory as an HRESULT.
        auto* face = new (std::nothrow) SolverContextReference(this);
        if (face == nullptr)
            return E_OUTOFMEMORY;
        m_referenceFace = ComPtr<SolverContextReference>(face);
    }
    // This reference is the caller's. It keeps the face alive but not the context, which the face
    // reaches only through its plain pointer.
    m_referenceFace->AddRef();
    *out = static_cast<ISolverContextReference*>(m_referenceFace.Get());
    return S_OK;
}

HRESULT SolverContextObject::get_Context(ISolverContext** context)
{
    return Hand<ISolverContext>(this, context);
}

HRESULT SolverContextObject::get_Attachment(IUnknown** attachment)
{
    if (attachment == nullptr)
        return E_POINTER;
    *attachment = nullptr;
    // The context keeps no attachment, so the answer is always null with S_FALSE.
    return S_FALSE;
}
} // namespace rovadel::host::solver

namespace rovadel::host
{
namespace
{
// The one place where contexts are made; the four public functions differ only in the mode and
// storage they pass.
HRESULT MakeContext(INetworkDataset* dataset,
                    bool closestFacility,
                    SolverStorage storage,
                    ISolverContext** context)
{
    if (context == nullptr)
        return E_POINTER;
    *context = nullptr;
    if (dataset == nullptr)
        return E_POINTER;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            auto made = MakeObject<solver::SolverContextObject>();
            // The out pointer is set only after Build succeeds. If it fails, the half-built
            // context is released here and the caller is left with null. Any storage value other
            // than GeoPackage means memory.
            made->Build(dataset, closestFacility, storage == SolverStorage::GeoPackage);
            *context = made.Get();
            // This reference belongs to the caller, as the local pointer gives up its own at the
            // end of the block.
            made->AddRef();
        });
}
} // namespace

// The forms without a storage argument keep the classes in plain memory, so no GeoPackage file is
// made.
HRESULT CreateRouteSolverContext(INetworkDataset* dataset, ISolverContext** context)
{
    return MakeContext(dataset, false, SolverStorage::Memory, context);
}

HRESULT CreateClosestFacilitySolverContext(INetworkDataset* dataset, ISolverContext** context)
{
    return MakeContext(dataset, true, SolverStorage::Memory, context);
}

// Lets the caller choose where the classes are kept. With GeoPackage the workspace is a file in
// GDAL's memory, which the context removes when it is destroyed.
HRESULT
CreateRouteSolverContext(INetworkDataset* dataset, SolverStorage storage, ISolverContext** context)
{
    return MakeContext(dataset, false, storage, context);
}

HRESULT CreateClosestFacilitySolverContext(INetworkDataset* dataset,
                                           SolverStorage storage,
                                           ISolverContext** context)
{
    return MakeContext(dataset, true, storage, context);
}
} // namespace rovadel::host
