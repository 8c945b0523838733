#pragma once

// The workspace over one GeoPackage (GDAL dataset).
//
// Ownership: a table holds its workspace, rows and cursors hold their table, so the GDAL dataset
// lives as long as anything reads it. GDAL layers belong to the dataset.
//
// Where clauses are evaluated by the tables over their rows (WhereClause.h), never given to SQL.
// The only SQL the geodatabase runs is index maintenance and listing, built from identifiers
// checked to be plain names of the workspace's own tables and fields.

#include "FieldObjects.h"
#include "GdbSupport.h"
#include "HelperObjects.h"
#include "References.h"
#include "WorkspaceFace.h"
#include "gpkg/LayerRows.h"
#include "host/ComObject.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rovadel::host::gdb
{
class GpkgFeatureDataset;
class GpkgTable;

// The workspace's own tables, never listed among its tables.
inline constexpr const char* kDatasetsTable = "rovadel_feature_datasets";
inline constexpr const char* kAliasTable = "rovadel_field_aliases";

// The faces of WorkspaceFace over the GDAL dataset, with its feature datasets, domains and class
// container.
class GpkgWorkspace final : public WorkspaceFace<IWorkspaceDomains, IFeatureClassContainer>
{
  public:
    GpkgWorkspace(DatasetPtr dataset, std::string path);
    ~GpkgWorkspace() override;

    // The faces whose work is the file's own.
    HRESULT get_Datasets(std::int32_t type, IEnumDataset** datasets) override;
    HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override;
    HRESULT CreateFeatureDataset(BSTR name,
                                 ISpatialReference* reference,
                                 IFeatureDataset** dataset) override;
    // IWorkspaceDomains
    HRESULT AddDomain(IDomain* domain, std::int32_t* id) override;
    HRESULT get_DomainByName(BSTR name, IDomain** domain) override;
    // IFeatureClassContainer
    HRESULT get_ClassCount(std::int32_t* count) override;
    HRESULT get_Class(std::int32_t index, IFeatureClass** featureClass) override;
    HRESULT get_ClassByName(BSTR name, IFeatureClass** featureClass) override;

    GDALDataset& Dataset() { return *m_dataset; }
    // The rows its tables insert in load-only mode without GDAL's inserts (gpkg/LayerRows.h).
    gpkg::DatasetRows& DirectRows() { return m_directRows; }

    // The layer of that name (ignoring case) among the workspace's tables; null when none.
    OGRLayer* FindLayer(std::string_view name);
    // The names of the tables (geometry: feature classes only), in name order.
    std::vector<std::string> LayerNames(bool featureClassesOnly);
    // The table of a layer; null for no layer.
    ComPtr<GpkgTable> OpenLayer(OGRLayer* layer);
    // The feature class named at index of names (the workspace's, or a feature dataset's), handed
    // out in *featureClass (not null); E_INVALIDARG past the end.
    HRESULT ClassAt(const std::vector<std::string>& names,
                    std::int32_t index,
                    IFeatureClass** featureClass);

    struct FeatureDatasetEntry
    {
        std::string name;
        std::string referenceWkt;
        std::vector<std::string> classes;
    };
    std::vector<FeatureDatasetEntry> FeatureDatasets();
    std::optional<FeatureDatasetEntry> FindFeatureDataset(std::string_view name);
    // The object of a stored feature dataset.
    ComPtr<GpkgFeatureDataset> FeatureDatasetObject(const FeatureDatasetEntry& entry);
    // The feature dataset that holds the class; empty when none.
    std::string DatasetOfClass(std::string_view className);

    // Makes a table or feature class (featureDataset: empty, or the dataset to record it in).
    ComPtr<GpkgTable> CreateClass(const std::string& name,
                                  IFields* fields,
                                  bool feature,
                                  const std::string& shapeFieldName,
                                  const std::string& featureDataset,
                                  ISpatialReference* datasetReference);
    // WorkspaceFace: one recorded in no feature dataset.
    ComPtr<TableFace> CreateClass(const std::string& name,
                                  IFields* fields,
                                  bool feature,
                                  const std::string& shapeFieldName) override;

    // A number that changes whenever a row of the layer is written or deleted, so that what a
    // table object keeps about the rows (its key indexes) can tell when it is out of date.
    std::uint64_t Generation(const std::string& layer) const;
    void Touch(const std::string& layer);

    // Load-only mode: the first class to enter starts a transaction, the last to leave commits.
    void EnterLoadMode();
    void LeaveLoadMode();

    // A domain object for the stored domain of that name; null when none.
    ComPtr<IDomain> StoredDomain(std::string_view name);
    // Stores the domain (a coded-value domain object of ours or any domain object's faces).
    void StoreDomain(IDomain* domain);

    // Field aliases, which this GDAL keeps in a table of the workspace's own
    // ("rovadel_field_aliases"); empty when a field has none.
    std::string FieldAlias(std::string_view table, std::string_view field);
    void
    StoreFieldAlias(const std::string& table, const std::string& field, const std::string& alias);

  protected:
    ComPtr<TableFace> OpenClass(std::string_view name) override;

  private:
    OGRLayer* DatasetsLayer(bool create);
    OGRLayer* AliasLayer(bool create);
    // The layer of that name (ignoring case), the workspace's own tables included; null when none.
    OGRLayer* AnyLayer(std::string_view name);
    // One of the workspace's own tables of text columns; created when missing and create is set,
    // else null. what names it in failures.
    OGRLayer* OwnTable(const char* table,
                       std::initializer_list<const char*> columns,
                       const std::string& what,
                       bool create);
    void CheckNewName(const std::string& name);

    DatasetPtr m_dataset;
    gpkg::DatasetRows m_directRows; // after the dataset: its statements end before it closes
    int m_loadCount = 0;
    std::map<std::string, std::uint64_t> m_generations;
    // table name, field name (both folded to lower case when ASCII) -> alias; read once.
    std::optional<std::map<std::pair<std::string, std::string>, std::string>> m_aliases;
};
} // namespace rovadel::host::gdb
