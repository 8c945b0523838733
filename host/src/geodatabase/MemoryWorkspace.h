#pragma once

// A workspace of tables and feature classes kept in memory (MemoryTable.h): created and opened by
// name like a GeoPackage's, with no file behind it. Its path is empty. A workspace read from a
// file (ReadFrom) answers that file's path and reads each of its tables when first opened; it
// takes no new tables and its tables take no writes.

#include "MemoryTable.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::host::gdb
{
class MemoryWorkspace;

// The tables of a file a memory workspace is read from.
class MemoryTableSource
{
  public:
    virtual ~MemoryTableSource() = default;
    // The tables and feature classes of the file, each with whether it is a feature class.
    virtual std::vector<std::pair<std::string, bool>> TableNames() = 0;
    // The table of that name (as TableNames gives it), read in full into a new table of the
    // workspace.
    virtual ComPtr<MemoryTable> ReadTable(MemoryWorkspace* workspace, const std::string& name) = 0;
};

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

    // Makes this (new, empty) workspace the one of the file at path, its tables read from source.
    void ReadFrom(std::string path, std::unique_ptr<MemoryTableSource> source);

  private:
    // The table of that name (ignoring case), read from the source when first asked for; null
    // when none.
    MemoryTable* Find(std::string_view name);
    void CheckWritable() const;
    ComPtr<MemoryTable> Create(const std::string& name,
                               IFields* fields,
                               bool feature,
                               const std::string& shapeFieldName);

    std::vector<ComPtr<MemoryTable>> m_tables;
    std::string m_path;
    std::unique_ptr<MemoryTableSource> m_source;
    std::vector<std::pair<std::string, bool>> m_sourceNames; // the source's tables
};
} // namespace rovadel::host::gdb
