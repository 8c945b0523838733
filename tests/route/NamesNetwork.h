#pragma once

// A network drawn as an ASCII map with its directions setup, for the road-name tests: the setup is
// built the way the initialized data builds it, and the tables are the source feature classes'.

#include "com/ClassFactory.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkPtr.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "network/CTableI.h"
#include "network/FeatureTables.h"
#include "platform/com/ComPtr.h"
#include "support/network/NetworkBuilder.h"
#include "support/route/ListedSources.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace names_test
{
using rovadel::test::ListedTables;

// The directions setup of a dataset, built the way the initialized data builds it; the data
// object that holds it goes into data.
inline CMyUnkPtr<CDirSetupI> CopySetupOf(IUnknown* dataset,
                                         ComPtr<IDirectionsEngineInitializedData>& data)
{
    CMyUnkPtr<CDirSetupI> setup;
    EXPECT_EQ(rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                  nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()),
              S_OK);
    if (!data)
        return setup;
    EXPECT_EQ(data->Initialize(dataset), S_OK);
    EXPECT_EQ(data->SetSourceContainer(dataset), S_OK);
    EXPECT_EQ(data->CopyDirectionsSetup(setup), S_OK);
    return setup;
}

// The table of a source feature class of a dataset.
inline CMyUnkPtr<CTableI>
SourceTableOf(IUnknown* dataset, const char16_t* name, std::uint32_t sourceId)
{
    ComPtr<rovadel::host::IFeatureClassContainer> container;
    EXPECT_EQ(dataset->QueryInterface(IidOf<rovadel::host::IFeatureClassContainer>(),
                                      container.PutVoid()),
              S_OK);
    BSTR n = SysAllocString(name);
    ComPtr<rovadel::host::IFeatureClass> featureClass;
    EXPECT_EQ(container->get_ClassByName(n, featureClass.Put()), S_OK);
    SysFreeString(n);
    ComPtr<rovadel::host::ITable> table;
    EXPECT_EQ(featureClass->QueryInterface(IidOf<rovadel::host::ITable>(), table.PutVoid()), S_OK);
    return CreateFeatureTable(table.Get(), sourceId);
}

class NamesNetwork
{
  public:
    rovadel::test::NetworkBuilder builder;

    // Builds the dataset and its directions setup; false (with a failure) when either fails.
    bool Open()
    {
        m_dataset = builder.Build();
        if (!m_dataset)
            return false;
        m_setup = CopySetupOf(m_dataset.Get(), m_data);
        return static_cast<bool>(m_setup);
    }

    rovadel::host::INetworkDataset* Dataset() const { return m_dataset.Get(); }
    const CMyUnkPtr<CDirSetupI>& Setup() const { return m_setup; }

    CMyUnkPtr<CDirSourceSetupI> SourceSetup(std::uint32_t sourceId) const
    {
        CMyUnkPtr<CDirSourceSetupI> source;
        EXPECT_TRUE(m_setup->GetSourceSetup(sourceId, source));
        return source;
    }

    // The table of a source feature class.
    CMyUnkPtr<CTableI> SourceTable(const char16_t* name, std::uint32_t sourceId) const
    {
        return SourceTableOf(m_dataset.Get(), name, sourceId);
    }

  private:
    ComPtr<rovadel::host::INetworkDataset> m_dataset;
    ComPtr<IDirectionsEngineInitializedData> m_data;
    CMyUnkPtr<CDirSetupI> m_setup;
};
} // namespace names_test
