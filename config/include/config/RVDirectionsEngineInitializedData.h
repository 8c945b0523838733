#pragma once

// RVDirectionsEngineInitializedData: the creatable class behind IDirectionsEngineInitializedData.
// It loads the directions configuration once and builds the directions setup once per network
// dataset, and hands out the cached results: the configuration itself, a fresh copy of the setup
// for every request, and the data sources shared by all setups of the object.

#include "com/Unknown.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "core/CMyUnkPtr.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CDeferredAoDataSourceCollI;

class RVDirectionsEngineInitializedData final
    : public rovadel::com::UnknownObject<IDirectionsEngineInitializedData>
{
  public:
    RVDirectionsEngineInitializedData();
    ~RVDirectionsEngineInitializedData() override;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    HRESULT Initialize(IUnknown* networkDataset) override;
    HRESULT IsInitializedFor(IUnknown* networkDataset, VARIANT_BOOL* result) override;
    HRESULT CopyDirectionsSetup(CMyUnkPtr<CDirSetupI>& setup) override;
    HRESULT GetDirectionsConfig(CMyUnkPtr<CDirConfigI>& config) override;
    HRESULT GetNetworkDataset(rovadel::host::INetworkDataset** dataset) override;
    HRESULT SetSourceContainer(IUnknown* container) override;
    HRESULT GetSourceContainer(IUnknown** container) override;
    HRESULT GetDataSources(CMyUnkPtr<CDataSourceCollection>& dataSources) override;
    std::uint32_t IsInitialized() override;

  protected:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;

  private:
    // Builds the setup when it is not built for the held dataset.
    HRESULT EnsureSetup();

    ComPtr<IUnknown> m_networkDataset;
    ComPtr<IUnknown> m_sourceContainer;
    CMyUnkPtr<CDirConfigI> m_config;
    CMyUnkPtr<CDirSetupI> m_setup;
    CMyUnkPtr<CDeferredAoDataSourceCollI> m_dataSources;
    std::uint32_t m_setupBuilt = 0;
    std::uint32_t m_initialized = 0;
};
