#pragma once

// Workspaces, datasets, feature datasets and domains of the host's geodatabase. The conventions of
// host/geodatabase/Fields.h hold.
//
// Names: a table, feature class or feature dataset is found by its name among the workspace's own
// (compared ignoring case); a name is never turned into a path. Opening a name the workspace does
// not hold succeeds without an object: S_OK and null (callers test the pointer). A new table,
// class, feature dataset, domain or index name is 1 to 128 characters without control characters
// and without '"' (blanks and other punctuation are fine: "Direction Points"); others give
// GDB_E_INVALID_NAME. Field names follow the same rule (GDB_E_INVALID_FIELDS).

#include "host/GeodatabaseIds.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct ISpatialReference;
struct IWorkspace;
struct IDataset;

// A list of datasets.
struct IEnumDataset : IUnknown
{
    ROVADEL_INTERFACE(IEnumDataset, ids::kIidEnumDataset);

    // S_OK and the next dataset; S_FALSE and null after the last.
    virtual HRESULT Next(IDataset** dataset) = 0;
    virtual HRESULT Reset() = 0;
};

// Any dataset: workspaces, feature datasets, feature classes and tables.
struct IDataset : IUnknown
{
    ROVADEL_INTERFACE(IDataset, ids::kIidDataset);

    virtual HRESULT get_Name(BSTR* name) = 0;
    // One of DatasetType.
    virtual HRESULT get_Type(std::int32_t* type) = 0;
    virtual HRESULT get_Workspace(IWorkspace** workspace) = 0;
};

// A workspace: one GeoPackage.
struct IWorkspace : IUnknown
{
    ROVADEL_INTERFACE(IWorkspace, ids::kIidWorkspace);

    // The path the workspace was opened with.
    virtual HRESULT get_PathName(BSTR* path) = 0;
    // The datasets of a type (kDatasetAny for all), in name order.
    virtual HRESULT get_Datasets(std::int32_t type, IEnumDataset** datasets) = 0;
};

// Feature classes by name.
struct IFeatureClassContainer : IUnknown
{
    ROVADEL_INTERFACE(IFeatureClassContainer, ids::kIidFeatureClassContainer);

    virtual HRESULT get_ClassCount(std::int32_t* count) = 0;
    virtual HRESULT get_Class(std::int32_t index, IFeatureClass** featureClass) = 0;
    // S_OK and null when the container holds no class of that name.
    virtual HRESULT get_ClassByName(BSTR name, IFeatureClass** featureClass) = 0;
};

// A feature dataset: a named group of feature classes sharing one spatial reference.
struct IFeatureDataset : IUnknown
{
    ROVADEL_INTERFACE(IFeatureDataset, ids::kIidFeatureDataset);

    // As IFeatureWorkspace::CreateFeatureClass; the class takes the dataset's spatial reference
    // when its shape field has none.
    virtual HRESULT CreateFeatureClass(BSTR name,
                                       IFields* fields,
                                       const CLSID* classId,
                                       const CLSID* extensionId,
                                       std::int32_t featureType,
                                       BSTR shapeFieldName,
                                       BSTR keyword,
                                       IFeatureClass** featureClass) = 0;
};

// Opening and creating by name.
struct IFeatureWorkspace : IUnknown
{
    ROVADEL_INTERFACE(IFeatureWorkspace, ids::kIidFeatureWorkspace);

    // A table or feature class (through its table face) of that name; S_OK and null for none.
    virtual HRESULT OpenTable(BSTR name, ITable** table) = 0;
    virtual HRESULT OpenFeatureClass(BSTR name, IFeatureClass** featureClass) = 0;
    virtual HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) = 0;
    // A table from fields: an object-id field (kFieldObjectId) is required and no shape field is
    // allowed. classId, extensionId and keyword are kept, not interpreted (null allowed).
    virtual HRESULT CreateTable(BSTR name,
                                IFields* fields,
                                const CLSID* classId,
                                const CLSID* extensionId,
                                BSTR keyword,
                                ITable** table) = 0;
    // A feature class from fields: an object-id field and exactly one shape field (the one named
    // shapeFieldName) with its geometry definition. Host positions of the new class: the object
    // id, the shape, then the other fields in the order given. GDB_E_EXISTS for a name in use.
    virtual HRESULT CreateFeatureClass(BSTR name,
                                       IFields* fields,
                                       const CLSID* classId,
                                       const CLSID* extensionId,
                                       std::int32_t featureType,
                                       BSTR shapeFieldName,
                                       BSTR keyword,
                                       IFeatureClass** featureClass) = 0;
    virtual HRESULT
    CreateFeatureDataset(BSTR name, ISpatialReference* reference, IFeatureDataset** dataset) = 0;
};

// The workspace's domains.
struct IWorkspaceDomains : IUnknown
{
    ROVADEL_INTERFACE(IWorkspaceDomains, ids::kIidWorkspaceDomains);

    // Adds a coded-value domain (GDB_E_EXISTS when the name is in use) and answers its id.
    virtual HRESULT AddDomain(IDomain* domain, std::int32_t* id) = 0;
    // S_OK and null when there is no domain of that name.
    virtual HRESULT get_DomainByName(BSTR name, IDomain** domain) = 0;
};
} // namespace rovadel::host
