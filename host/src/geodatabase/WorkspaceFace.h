#pragma once

// The faces of a workspace (IWorkspace, IFeatureWorkspace, IDataset), written once over its
// storage: each storage derives its workspace from WorkspaceFace (with the further faces it
// answers, More), answering the hooks below and the faces whose work is its own (the dataset
// listing, feature datasets, and in a GeoPackage domains and the class container).

#include "TableFace.h"
#include "host/ComObject.h"
#include "host/geodatabase/Workspace.h"

#include <string>
#include <string_view>

namespace rovadel::host::gdb
{
// Fails with E_INVALIDARG unless a new feature class is of the simple feature type.
void CheckSimple(std::int32_t featureType);

template <class... More>
class WorkspaceFace : public ComObject<IWorkspace, IFeatureWorkspace, IDataset, More...>
{
  public:
    // IWorkspace
    HRESULT get_PathName(BSTR* path) override;
    // IFeatureWorkspace
    HRESULT OpenTable(BSTR name, ITable** table) override;
    HRESULT OpenFeatureClass(BSTR name, IFeatureClass** featureClass) override;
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
    // IFeatureWorkspace: a storage without feature datasets opens none (S_OK, no dataset) and
    // creates none (E_NOTIMPL).
    HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override;
    HRESULT CreateFeatureDataset(BSTR name,
                                 ISpatialReference* reference,
                                 IFeatureDataset** dataset) override;
    // IDataset
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Type(std::int32_t* type) override;
    HRESULT get_Workspace(IWorkspace** workspace) override;

  protected:
    // callsGdal: whether the storage's calls go through GDAL; simpleOnly: whether new feature
    // classes must be simple ones (else a class of any feature type stores simple features).
    WorkspaceFace(bool callsGdal, bool simpleOnly) noexcept
        : m_callsGdal(callsGdal), m_simpleOnly(simpleOnly)
    {
    }

    // ---- the storage's hooks ----
    // The table or feature class of that name (ignoring case); null when none.
    virtual ComPtr<TableFace> OpenClass(std::string_view name) = 0;
    // A new table or feature class (feature) of these fields, its name checked.
    virtual ComPtr<TableFace> CreateClass(const std::string& name,
                                          IFields* fields,
                                          bool feature,
                                          const std::string& shapeFieldName) = 0;

    bool CallsGdal() const noexcept { return m_callsGdal; }

    std::string m_path; // empty for a workspace with no file; its file part names the workspace

  private:
    bool m_callsGdal;
    bool m_simpleOnly;
};
} // namespace rovadel::host::gdb
