#include "WorkspaceFace.h"

namespace rovadel::host::gdb
{
namespace
{
const IID& kWorkspaceIid = IidOf<IFeatureWorkspace>();
} // namespace

void CheckSimple(std::int32_t featureType)
{
    if (featureType != kFeatureTypeSimple)
        Fail(E_INVALIDARG, "only simple feature classes are stored");
}

template <class... More> HRESULT WorkspaceFace<More...>::get_PathName(BSTR* path)
{
    return GuardFor(m_callsGdal, IidOf<IWorkspace>(), [&] { return PutBstr(path, m_path); });
}

template <class... More> HRESULT WorkspaceFace<More...>::OpenTable(BSTR name, ITable** table)
{
    // A name the workspace does not hold answers S_OK and no table.
    return GuardObject(m_callsGdal, kWorkspaceIid, table,
                       [&] { return OpenClass(BstrToUtf8(name)); });
}

template <class... More>
HRESULT WorkspaceFace<More...>::OpenFeatureClass(BSTR name, IFeatureClass** featureClass)
{
    return GuardObject(m_callsGdal, kWorkspaceIid, featureClass,
                       [&]
                       {
                           ComPtr<TableFace> t = OpenClass(BstrToUtf8(name));
                           return t && t->IsFeatureClass() ? t : nullptr;
                       });
}

template <class... More>
HRESULT WorkspaceFace<More...>::CreateTable(
    BSTR name, IFields* fields, const CLSID*, const CLSID*, BSTR, ITable** table)
{
    return GuardObject(m_callsGdal, kWorkspaceIid, table,
                       [&] { return CreateClass(BstrToUtf8(name), fields, false, {}); });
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
    return GuardObject(m_callsGdal, kWorkspaceIid, featureClass,
                       [&]
                       {
                           if (m_simpleOnly)
                               CheckSimple(featureType);
                           return CreateClass(BstrToUtf8(name), fields, true,
                                              BstrToUtf8(shapeFieldName));
                       });
}

template <class... More> HRESULT WorkspaceFace<More...>::get_Name(BSTR* name)
{
    return GuardFor(m_callsGdal, IidOf<IDataset>(),
                    [&] { return PutBstr(name, m_path.substr(m_path.find_last_of("/\\") + 1)); });
}

template <class... More> HRESULT WorkspaceFace<More...>::get_Type(std::int32_t* type)
{
    return PutOut(type, kDatasetWorkspace);
}

template <class... More> HRESULT WorkspaceFace<More...>::get_Workspace(IWorkspace** workspace)
{
    return ComPtr<IWorkspace>(this).CopyTo(workspace);
}

template <class... More>
HRESULT WorkspaceFace<More...>::OpenFeatureDataset(BSTR, IFeatureDataset** dataset)
{
    return PutOut(dataset, nullptr);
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
