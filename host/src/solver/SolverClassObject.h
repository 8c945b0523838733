#pragma once

// A class of the solver context: a feature class of the context's workspace with the class's own
// faces (ISolverClass and its definition) in front. Its table faces are the host's own
// (gdb::TableFace) over a forwarding storage: every row, cursor, count and change goes to the
// feature class it currently stands for, and the rows and cursors it hands out are that class's.
// An output class is pointed at a new feature class by each solve.

#include "geodatabase/TableFace.h"
#include "host/solver/SolverContext.h"
#include "platform/com/ComPtr.h"

#include <string>

namespace rovadel::host::solver
{
class SolverClassObject final : public gdb::TableFace,
                                public ISolverClass,
                                public ISolverClassDefinition
{
  public:
    // inner: a feature class of a host workspace.
    SolverClassObject(std::u16string name, bool input, IFeatureClass* inner);

    const std::u16string& Name() const noexcept { return m_name; }
    // The feature class it stands for, and its table face.
    IFeatureClass* Inner() const noexcept { return m_inner.Get(); }
    ITable* InnerTable() const noexcept { return m_inner.Get(); }
    // Points the class at another feature class (of the same schema).
    void Retarget(IFeatureClass* inner);

    // IUnknown, for the faces of the solver class too
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // ISolverClass, ISolverClassDefinition; its name is also the class's dataset name
    HRESULT get_ClassDefinition(ISolverClassDefinition** definition) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_IsInput(VARIANT_BOOL* input) override;
    // The faces whose answer is the inner class's own.
    HRESULT get_FeatureDataset(IFeatureDataset** dataset) override;
    HRESULT put_LoadOnlyMode(VARIANT_BOOL on) override;
    HRESULT get_LoadOnlyMode(VARIANT_BOOL* on) override;

    // The storage: the inner class's.
    TableFace& Served() noexcept override { return *m_inner; }
    ComPtr<gdb::TableRow> RowObject(std::int64_t oid, bool buffer) override;
    std::vector<std::int64_t> SelectIds(IQueryFilter* filter) override;
    std::int32_t StoredRowCount() override;
    void CreateIndex(const std::string& name,
                     bool unique,
                     const std::vector<std::int32_t>& positions) override;
    std::vector<gdb::IndexEntry> StoredIndexes() override;
    IWorkspace* WorkspaceObject() const noexcept override;
    bool StoredExtent(double& xmin, double& ymin, double& xmax, double& ymax) override;
    std::unique_ptr<gdb::RowReader> ReadRows(std::vector<std::int64_t> ids) override;
    void Remove(std::int64_t oid) override;
    std::int64_t InsertBuffer(IRowBuffer* buffer) override;
    std::optional<gdb::UnreadableNumber>
    FindUnreadableNumber(const std::vector<std::string>* fields) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;

  private:
    std::u16string m_name;
    bool m_input;
    ComPtr<TableFace> m_inner;
};
} // namespace rovadel::host::solver
