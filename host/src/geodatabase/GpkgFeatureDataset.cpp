/*
 * Presents a group of feature classes in a GeoPackage workspace as one dataset with its own name
 * and spatial reference. The object stores no list of its classes: the count, the lookups and the
 * extent each ask ClassNames, which goes to the workspace every time. The workspace also finds,
 * opens and creates the tables, so this code mostly chooses names and passes them on.
 */
#include "GpkgFeatureDataset.h"

#include "GpkgTable.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"

#include <algorithm>

namespace rovadel::host::gdb
{
// ---- GpkgFeatureDataset -------------------------------------------------------------------------

GpkgFeatureDataset::GpkgFeatureDataset(ComPtr<GpkgWorkspace> workspace,
                                       std::string name,
                                       ComPtr<ISpatialReference> reference)
    : m_workspace(std::move(workspace)), m_name(std::move(name)), m_reference(std::move(reference))
{
}

// Keeps only the names that have a layer at the moment, which is why callers pass FindLayer's
// result on without a null test. A dataset without an entry in the workspace gives an empty list.
std::vector<std::string> GpkgFeatureDataset::ClassNames()
{
    auto entry = m_workspace->FindFeatureDataset(m_name);
    std::vector<std::string> names;
    if (entry)
        for (const std::string& c : entry->classes)
            if (m_workspace->FindLayer(c) != nullptr)
                names.push_back(c);
    // Positions in get_Class follow this order and hold only while the members stay the same: with
    // Lakes and Roads, adding Parks moves Roads from 1 to 2.
    std::sort(names.begin(), names.end());
    return names;
}

HRESULT GpkgFeatureDataset::CreateFeatureClass(BSTR name,
                                               IFields* fields,
                                               const CLSID*,
                                               const CLSID*,
                                               std::int32_t featureType,
                                               BSTR shapeFieldName,
                                               BSTR,
                                               IFeatureClass** featureClass)
{
    return GuardObject(true, IidOf<IFeatureDataset>(), featureClass,
                       [&]
                       {
                           // Checked first, so that a feature type it refuses never reaches
                           // CreateClass. The two class ids and the keyword are unnamed parameters
                           // and have no effect.
                           CheckSimple(featureType);
                           return m_workspace->CreateClass(BstrToUtf8(name), fields, true,
                                                           BstrToUtf8(shapeFieldName), m_name,
                                                           m_reference.Get());
                       });
}

HRESULT GpkgFeatureDataset::get_Name(BSTR* name)
{
    return Guard(IidOf<IDataset>(), [&] { return PutBstr(name, m_name); });
}

HRESULT GpkgFeatureDataset::get_Type(std::int32_t* type)
{
    return PutOut(type, kDatasetFeatureDataset);
}

HRESULT GpkgFeatureDataset::get_Workspace(IWorkspace** workspace)
{
    return m_workspace->get_Workspace(workspace);
}

HRESULT GpkgFeatureDataset::get_SpatialReference(ISpatialReference** reference)
{
    return m_reference.CopyTo(reference);
}

HRESULT GpkgFeatureDataset::get_Extent(IEnvelope** extent)
{
    return GuardObject(
        true, IidOf<IGeoDataset>(), extent,
        [&]
        {
            ComPtr<IEnvelope> all = NewEnvelope();
            for (const std::string& c : ClassNames())
            {
                ComPtr<IEnvelope> part;
                // A class whose extent cannot be had is left out, and the call still succeeds with
                // the union of the others. With no classes, the result is the new envelope as
                // NewEnvelope made it.
                if (SUCCEEDED(
                        m_workspace->OpenLayer(m_workspace->FindLayer(c))->get_Extent(part.Put())))
                    all->Union(part.Get());
            }
            // Set after the unions, so the result carries the dataset's reference whatever the
            // parts brought with them.
            all->putref_SpatialReference(m_reference.Get());
            return all;
        });
}

HRESULT GpkgFeatureDataset::get_ClassCount(std::int32_t* count)
{
    return GuardOut(true, IidOf<IFeatureClassContainer>(), count,
                    [&] { return PutOut(count, static_cast<std::int32_t>(ClassNames().size())); });
}

HRESULT GpkgFeatureDataset::get_Class(std::int32_t index, IFeatureClass** featureClass)
{
    return GuardOut(true, IidOf<IFeatureClassContainer>(), featureClass,
                    [&] { return m_workspace->ClassAt(ClassNames(), index, featureClass); });
}

HRESULT GpkgFeatureDataset::get_ClassByName(BSTR name, IFeatureClass** featureClass)
{
    // Asking for a class the dataset does not hold succeeds without an object.
    return GuardObject(true, IidOf<IFeatureClassContainer>(), featureClass,
                       [&]() -> ComPtr<GpkgTable>
                       {
                           const std::string wanted = BstrToUtf8(name);
                           // Only this dataset's members are searched, so a class that exists
                           // elsewhere in the workspace is not found. Case is ignored: "roads"
                           // finds "Roads".
                           for (const std::string& c : ClassNames())
                               if (EqualNoCase(c, wanted))
                                   return m_workspace->OpenLayer(m_workspace->FindLayer(c));
                           return nullptr;
                       });
}
} // namespace rovadel::host::gdb
