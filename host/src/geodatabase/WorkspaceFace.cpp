#include "WorkspaceFace.h"

namespace rovadel::host::gdb
{
namespace
{
const IID& kWorkspaceIid = IidOf<IFeatureWorkspace>();
} // namespace

template <class... More> HRESULT WorkspaceFace<More...>::get_PathName(BSTR* path)
{
    return GuardFor(m_callsGdal, IidOf<IWorkspace>(), [&] { return PutBstr(path, m_path); });
}

template <class... More> HRESULT WorkspaceFace<More...>::OpenTable(BSTR name, ITable** table)
{
    return GuardFor(m_callsGdal, kWorkspaceIid,
                    [&]
                    {
                        if (table == nullptr)
                            return E_POINTER;
                        *table = nullptr;
                        // A name the workspace does not hold answers S_OK and no table.
                        if (ComPtr<TableFace> t = OpenClass(BstrToUtf8(name)))
                            return HandOut(t, table);
                        return S_OK;
                    });
}

template <class... More>
HRESULT WorkspaceFace<More...>::OpenFeatureClass(BSTR name, IFeatureClass** featureClass)
{
    return GuardFor(m_callsGdal, kWorkspaceIid,
                    [&]
                    {
                        if (featureClass == nullptr)
                            return E_POINTER;
                        *featureClass = nullptr;
                        ComPtr<TableFace> t = OpenClass(BstrToUtf8(name));
                        if (t && t->IsFeatureClass())
                            return HandOut(t, featureClass);
                        return S_OK;
                    });
}

template <class... More>
HRESULT WorkspaceFace<More...>::CreateTable(
    BSTR name, IFields* fields, const CLSID*, const CLSID*, BSTR, ITable** table)
{
    return GuardFor(m_callsGdal, kWorkspaceIid,
                    [&]
                    {
                        if (table == nullptr)
                            return E_POINTER;
                        *table = nullptr;
                        return HandOut(CreateClass(BstrToUtf8(name), fields, false, {}), table);
                    });
}

template <class... More>
HRESULT WorkspaceFace<More...>::CreateFeatureClass(BSTR name,
                                                   IFields* fields,
                                                   const CLSID*,
                                                   const CLSID*,
                                                   std::int32_t featureType,
                                                   BSTR shapeFieldName,
                                                   BSTR,
                                                   IFeatureClass** featureClass)
{
    return GuardFor(m_callsGdal, kWorkspaceIid,
                    [&]
                    {
                        if (featureClass == nullptr)
                            return E_POINTER;
                        *featureClass = nullptr;
                        if (m_simpleOnly && featureType != kFeatureTypeSimple)
                            Fail(E_INVALIDARG, "only simple feature classes are stored");
                        return HandOut(
                            CreateClass(BstrToUtf8(name), fields, true, BstrToUtf8(shapeFieldName)),
                            featureClass);
                    });
}

template <class... More> HRESULT WorkspaceFace<More...>::get_Name(BSTR* name)
{
    return GuardFor(m_callsGdal, IidOf<IDataset>(),
                    [&] { return PutBstr(name, m_path.substr(m_path.find_last_of("/\\") + 1)); });
}

template <class... More> HRESULT WorkspaceFace<More...>::get_Type(std::int32_t* type)
{
    if (type == nullptr)
        return E_POINTER;
    *type = kDatasetWorkspace;
    return S_OK;
}

template <class... More> HRESULT WorkspaceFace<More...>::get_Workspace(IWorkspace** workspace)
{
    if (workspace == nullptr)
        return E_POINTER;
    *workspace = static_cast<IWorkspace*>(this);
    this->AddRef();
    return S_OK;
}

template <class... More>
HRESULT WorkspaceFace<More...>::OpenFeatureDataset(BSTR, IFeatureDataset** dataset)
{
    if (dataset == nullptr)
        return E_POINTER;
    *dataset = nullptr;
    return S_OK;
}

template <class... More>
HRESULT
WorkspaceFace<More...>::CreateFeatureDataset(BSTR, ISpatialReference*, IFeatureDataset** dataset)
{
    if (dataset != nullptr)
        *dataset = nullptr;
    return E_NOTIMPL;
}

// The two storages' workspaces.
template class WorkspaceFace<IWorkspaceDomains, IFeatureClassContainer>;
template class WorkspaceFace<>;
} // namespace rovadel::host::gdb
