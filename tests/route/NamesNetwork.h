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

#include <gtest/gtest.h>
#include <string>

namespace names_test
{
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
        EXPECT_EQ(rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                      nullptr, IidOf<IDirectionsEngineInitializedData>(), m_data.PutVoid()),
                  S_OK);
        if (!m_data)
            return false;
        EXPECT_EQ(m_data->Initialize(m_dataset.Get()), S_OK);
        EXPECT_EQ(m_data->SetSourceContainer(m_dataset.Get()), S_OK);
        const HRESULT hr = m_data->CopyDirectionsSetup(m_setup);
        EXPECT_EQ(hr, S_OK);
        return SUCCEEDED(hr) && m_setup;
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
        ComPtr<rovadel::host::IFeatureClassContainer> container;
        EXPECT_EQ(m_dataset->QueryInterface(IidOf<rovadel::host::IFeatureClassContainer>(),
                                            container.PutVoid()),
                  S_OK);
        BSTR n = SysAllocString(name);
        ComPtr<rovadel::host::IFeatureClass> featureClass;
        EXPECT_EQ(container->get_ClassByName(n, featureClass.Put()), S_OK);
        SysFreeString(n);
        ComPtr<rovadel::host::ITable> table;
        EXPECT_EQ(featureClass->QueryInterface(IidOf<rovadel::host::ITable>(), table.PutVoid()),
                  S_OK);
        return CreateFeatureTable(table.Get(), sourceId);
    }

  private:
    ComPtr<rovadel::host::INetworkDataset> m_dataset;
    ComPtr<IDirectionsEngineInitializedData> m_data;
    CMyUnkPtr<CDirSetupI> m_setup;
};
} // namespace names_test
