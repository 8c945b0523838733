/*
 * Keeps one COM object in front of a host table that can be swapped while callers go on holding
 * the same pointer. The constructor and Retarget share one path, which checks the new table,
 * stores it in m_inner and tells the base class about it. From then on the storage calls pass
 * straight through to m_inner, while the name and the input flag stay those given at construction.
 * Interface queries are answered here first for the two solver faces, then a few are refused, and
 * the rest go to TableFace.
 */
#include "solver/SolverClassObject.h"

#include "platform/com/OutParams.h"

#include <utility>

namespace rovadel::host::solver
{
using com::PutText;

// Goes through Retarget, so an inner class that is not a host table makes construction fail
// instead of leaving an object with no storage behind it.
SolverClassObject::SolverClassObject(std::u16string name, bool input, IFeatureClass* inner)
    : TableFace(false), m_name(std::move(name)), m_input(input)
{
    Retarget(inner);
}

void SolverClassObject::Retarget(IFeatureClass* inner)
{
    // The context's classes are made in the host's workspaces: each is a host table.
    auto* table = dynamic_cast<TableFace*>(inner);
    // Tested before anything is assigned, so a refused class leaves the object on the table it
    // had.
    if (table == nullptr)
        gdb::Fail(E_UNEXPECTED, "a solver class stands for a class of the host's workspaces");
    // m_inner and the base must be changed together, or forwarded calls and the base's own answers
    // would concern different tables.
    m_inner = table;
    StandFor(*table);
}

void* SolverClassObject::FindInterface(REFIID iid) noexcept
{
    // The cast matters: each face is a separate base with its own address, so a plain this would
    // be the wrong pointer.
    if (iid == IidOf<ISolverClass>())
        return static_cast<ISolverClass*>(this);
    if (iid == IidOf<ISolverClassDefinition>())
        return static_cast<ISolverClassDefinition*>(this);
    // Only the faces a class of the context has always answered.
    if (iid == IidOf<IGeoDataset>() || iid == IidOf<ILoadPreparation>())
        return nullptr;
    return TableFace::FindInterface(iid);
}

// Several bases declare the IUnknown methods. Sending them all to TableFace gives every face the
// same identity and one reference count.
HRESULT SolverClassObject::QueryInterface(REFIID iid, void** out)
{
    return TableFace::QueryInterface(iid, out);
}
ULONG SolverClassObject::AddRef() { return TableFace::AddRef(); }
ULONG SolverClassObject::Release() { return TableFace::Release(); }

HRESULT SolverClassObject::get_ClassDefinition(ISolverClassDefinition** definition)
{
    if (definition == nullptr)
        return E_POINTER;
    *definition = this;
    // The definition is this same object, so a caller holding only the definition keeps the whole
    // solver class alive.
    AddRef();
    return S_OK;
}

HRESULT SolverClassObject::get_Name(BSTR* name) { return PutText(name, m_name); }

HRESULT SolverClassObject::get_IsInput(VARIANT_BOOL* input)
{
    if (input == nullptr)
        return E_POINTER;
    *input = m_input ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// ---- the faces whose answer is the inner class's own --------------------------------------------

HRESULT SolverClassObject::get_FeatureDataset(IFeatureDataset** dataset)
{
    return m_inner->get_FeatureDataset(dataset);
}
HRESULT SolverClassObject::put_LoadOnlyMode(VARIANT_BOOL on)
{
    return m_inner->put_LoadOnlyMode(on);
}
HRESULT SolverClassObject::get_LoadOnlyMode(VARIANT_BOOL* on)
{
    return m_inner->get_LoadOnlyMode(on);
}

// ---- the storage: the inner class's -------------------------------------------------------------

ComPtr<gdb::TableRow> SolverClassObject::RowObject(std::int64_t oid, bool buffer)
{
    return m_inner->RowObject(oid, buffer);
}
std::vector<std::int64_t> SolverClassObject::SelectIds(IQueryFilter* filter)
{
    return m_inner->SelectIds(filter);
}
std::int32_t SolverClassObject::StoredRowCount() { return m_inner->StoredRowCount(); }
void SolverClassObject::CreateIndex(const std::string& name,
                                    bool unique,
                                    const std::vector<std::int32_t>& positions)
{
    m_inner->CreateIndex(name, unique, positions);
}
std::vector<gdb::IndexEntry> SolverClassObject::StoredIndexes() { return m_inner->StoredIndexes(); }
IWorkspace* SolverClassObject::WorkspaceObject() const noexcept
{
    return m_inner->WorkspaceObject();
}
bool SolverClassObject::StoredExtent(double& xmin, double& ymin, double& xmax, double& ymax)
{
    return m_inner->StoredExtent(xmin, ymin, xmax, ymax);
}
std::unique_ptr<gdb::RowReader> SolverClassObject::ReadRows(std::vector<std::int64_t> ids)
{
    return m_inner->ReadRows(std::move(ids));
}
void SolverClassObject::Remove(std::int64_t oid) { m_inner->Remove(oid); }
std::int64_t SolverClassObject::InsertBuffer(IRowBuffer* buffer)
{
    return m_inner->InsertBuffer(buffer);
}
std::optional<gdb::UnreadableNumber>
SolverClassObject::FindUnreadableNumber(const std::vector<std::string>* fields)
{
    return m_inner->FindUnreadableNumber(fields);
}
} // namespace rovadel::host::solver
