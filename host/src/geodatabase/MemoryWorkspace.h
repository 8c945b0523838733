#pragma once

// A workspace of tables and feature classes kept in memory (MemoryTable.h): created and opened by
// name like a GeoPackage's, with no file behind it. Its path is empty.

#include "MemoryTable.h"

#include <string>
#include <vector>

namespace rovadel::host::gdb
{
class MemoryWorkspace final : public ComObject<IWorkspace, IFeatureWorkspace, IDataset>
{
  public:
    MemoryWorkspace() = default;
    ~MemoryWorkspace() override;

    // IWorkspace
    HRESULT get_PathName(BSTR* path) override;
    HRESULT get_Datasets(std::int32_t type, IEnumDataset** datasets) override;
    // IFeatureWorkspace
    HRESULT OpenTable(BSTR name, ITable** table) override;
    HRESULT OpenFeatureClass(BSTR name, IFeatureClass** featureClass) override;
    HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override;
    HRESULT CreateTable(BSTR name,
                        IFields* fields,
                        const CLSID* classId,
                        const CLSID* extensionId,
                        BSTR keyword,
                        ITable** table) override;
    HRESULT CreateFeatureClass(BSTR name,
                               IFields* fields,
                               const CLSID* classId,
                               const CLSID* extensionId,
                               std::int32_t featureType,
                               BSTR shapeFieldName,
                               BSTR keyword,
                               IFeatureClass** featureClass) override;
    HRESULT CreateFeatureDataset(BSTR name,
                                 ISpatialReference* reference,
                                 IFeatureDataset** dataset) override;
    // IDataset
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Type(std::int32_t* type) override;
    HRESULT get_Workspace(IWorkspace** workspace) override;

    // A new feature class or table of that name with the schema of another (sharing its frozen
    // fields).
    ComPtr<MemoryTable> CreateLike(const std::string& name, const MemorySchema& schema);

  private:
    MemoryTable* Find(std::string_view name) const;
    ComPtr<MemoryTable> Create(const std::string& name,
                               IFields* fields,
                               bool feature,
                               const std::string& shapeFieldName);

    std::vector<ComPtr<MemoryTable>> m_tables;
};
} // namespace rovadel::host::gdb
