#pragma once

// A class of the solver context: a feature class of the context's workspace with the class's own
// faces (ISolverClass and its definition) in front. Every table operation goes to the feature
// class it currently stands for; an output class is pointed at a new feature class by each solve.

#include "host/ComObject.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/solver/SolverContext.h"
#include "platform/com/ComPtr.h"

#include <string>

namespace rovadel::host::solver
{
class SolverClassObject final : public ComObject<ISolverClass,
                                                 ISolverClassDefinition,
                                                 ITable,
                                                 IFeatureClass,
                                                 IDataset,
                                                 IRandomAccessTable,
                                                 IClassLoad>
{
  public:
    SolverClassObject(std::u16string name, bool input, IFeatureClass* inner);

    const std::u16string& Name() const noexcept { return m_name; }
    // The feature class it stands for, and its table face.
    IFeatureClass* Inner() const noexcept { return m_class.Get(); }
    ITable* InnerTable() const noexcept { return m_table.Get(); }
    // Points the class at another feature class (of the same schema).
    void Retarget(IFeatureClass* inner);

    // ISolverClass, ISolverClassDefinition
    HRESULT get_ClassDefinition(ISolverClassDefinition** definition) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_IsInput(VARIANT_BOOL* input) override;
    // IClass
    HRESULT get_Fields(IFields** fields) override;
    HRESULT FindField(BSTR name, std::int32_t* index) override;
    HRESULT get_HasOID(VARIANT_BOOL* has) override;
    HRESULT get_OIDFieldName(BSTR* name) override;
    HRESULT AddIndex(IIndex* index) override;
    HRESULT get_Indexes(IIndexes** indexes) override;
    // ITable
    HRESULT GetRow(std::int32_t oid, IRow** row) override;
    HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT RowCount(IQueryFilter* filter, std::int32_t* count) override;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT CreateRow(IRow** row) override;
    HRESULT CreateRowBuffer(IRowBuffer** buffer) override;
    HRESULT Insert(VARIANT_BOOL useBuffering, ICursor** cursor) override;
    // IFeatureClass
    HRESULT get_ShapeType(std::int32_t* type) override;
    HRESULT get_ShapeFieldName(BSTR* name) override;
    HRESULT get_FeatureType(std::int32_t* type) override;
    HRESULT get_FeatureDataset(IFeatureDataset** dataset) override;
    HRESULT GetFeature(std::int32_t oid, IFeature** feature) override;
    HRESULT GetFeatures(VARIANT oids, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;
    HRESULT FeatureCount(IQueryFilter* filter, std::int32_t* count) override;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;
    HRESULT CreateFeature(IFeature** feature) override;
    HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer) override;
    HRESULT Insert(VARIANT_BOOL useBuffering, IFeatureCursor** cursor) override;
    // IDataset
    HRESULT get_Type(std::int32_t* type) override;
    HRESULT get_Workspace(IWorkspace** workspace) override;
    // IRandomAccessTable
    HRESULT
    CreateReader(IQueryFilter* subFields,
                 VARIANT_BOOL recycling,
                 IRandomAccessReader** reader) override;
    // IClassLoad
    HRESULT put_LoadOnlyMode(VARIANT_BOOL on) override;
    HRESULT get_LoadOnlyMode(VARIANT_BOOL* on) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;

  private:
    template <class I> I* Face() const;

    std::u16string m_name;
    bool m_input;
    ComPtr<IFeatureClass> m_class;
    ComPtr<ITable> m_table;
};
} // namespace rovadel::host::solver
