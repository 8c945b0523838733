/*
 * Declares a dataset object that answers for a named group of feature classes, and an enumerator
 * that hands out datasets one by one. The first looks its classes up in the workspace at each
 * call, while the second walks the fixed list it was given, so later changes to the workspace do
 * not alter that list.
 */
#pragma once

// Feature datasets (kept in the workspace's own table) and dataset lists.

#include "GpkgWorkspace.h"

namespace rovadel::host::gdb
{
class GpkgFeatureDataset final
    : public ComObject<IFeatureDataset, IDataset, IGeoDataset, IFeatureClassContainer>
{
  public:
    GpkgFeatureDataset(ComPtr<GpkgWorkspace> workspace,
                       std::string name,
                       ComPtr<ISpatialReference> reference);

    HRESULT CreateFeatureClass(BSTR name,
                               IFields* fields,
                               const CLSID* classId,
                               const CLSID* extensionId,
                               std::int32_t featureType,
                               BSTR shapeFieldName,
                               BSTR keyword,
                               IFeatureClass** featureClass) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Type(std::int32_t* type) override;
    HRESULT get_Workspace(IWorkspace** workspace) override;
    HRESULT get_SpatialReference(ISpatialReference** reference) override;
    HRESULT get_Extent(IEnvelope** extent) override;
    HRESULT get_ClassCount(std::int32_t* count) override;
    HRESULT get_Class(std::int32_t index, IFeatureClass** featureClass) override;
    HRESULT get_ClassByName(BSTR name, IFeatureClass** featureClass) override;

  private:
    std::vector<std::string> ClassNames();

    // A counted reference, which keeps the workspace alive for as long as the dataset object is
    // held.
    ComPtr<GpkgWorkspace> m_workspace;
    std::string m_name;
    ComPtr<ISpatialReference> m_reference;
};

// Inline, as memory workspaces (which need no GDAL) list their datasets with it too.
class EnumDataset final : public ComObject<IEnumDataset>
{
  public:
    explicit EnumDataset(std::vector<ComPtr<IDataset>> items) : m_items(std::move(items)) {}
    HRESULT Next(IDataset** dataset) override
    {
        if (dataset == nullptr)
            return E_POINTER;
        *dataset = nullptr;
        // Also the answer of the first call on an empty list. m_next stays at the end, so further
        // calls give S_FALSE until Reset.
        if (m_next >= m_items.size())
            return S_FALSE;
        // Copies the pointer and leaves the list its own, so the same objects can be handed out
        // again after Reset.
        return m_items[m_next++].CopyTo(dataset);
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }

  private:
    std::vector<ComPtr<IDataset>> m_items;
    std::size_t m_next = 0;
};
} // namespace rovadel::host::gdb
