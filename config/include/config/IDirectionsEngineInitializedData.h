#pragma once

// The initialized data of the directions agents and engine: the parsed directions configuration,
// the directions setup of one network dataset and the shared data sources, each loaded once and
// then handed out request after request.
//
// CopyDirectionsSetup, GetDirectionsConfig and GetDataSources pass internal counted references;
// they serve only callers inside the library.

#include "core/CMyUnkPtr.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

class CDirSetupI;
class CDirConfigI;
class CDataSourceCollection;

namespace rovadel::host
{
struct INetworkDataset;
}

// The agents' initialized data; adds nothing to IUnknown.
struct IRVAgentInitializedData : IUnknown
{
    ROVADEL_INTERFACE(IRVAgentInitializedData, "B57BE247-59DF-4847-8682-F9A58EB32D44");
};

struct IDirectionsEngineInitializedData : IRVAgentInitializedData
{
    ROVADEL_INTERFACE(IDirectionsEngineInitializedData, "2A4CFA78-FA8D-40E2-936E-8A65BE6C647B");

    // Binds the object to a network dataset. The same dataset again (IClone::IsEqual) keeps every
    // cached result; another one makes the next setup request build anew. E_INVALIDARG for null,
    // E_UNEXPECTED when either dataset cannot be compared.
    virtual HRESULT Initialize(IUnknown* networkDataset) = 0;
    // Whether the object is bound to a dataset equal to networkDataset. E_UNEXPECTED before
    // Initialize succeeded.
    virtual HRESULT IsInitializedFor(IUnknown* networkDataset, VARIANT_BOOL* result) = 0;
    // A new copy of the directions setup, built first when needed; the caller may change the
    // copy's value records.
    virtual HRESULT CopyDirectionsSetup(CMyUnkPtr<CDirSetupI>& setup) = 0;
    // The directions configuration, loaded on first demand and kept.
    virtual HRESULT GetDirectionsConfig(CMyUnkPtr<CDirConfigI>& config) = 0;
    // The bound dataset (null before Initialize).
    virtual HRESULT GetNetworkDataset(rovadel::host::INetworkDataset** dataset) = 0;
    // The object that opens the network's source feature classes and gives their workspace; must
    // be set before the first setup build. Null allowed.
    virtual HRESULT SetSourceContainer(IUnknown* container) = 0;
    // The source container as the network dataset's mode face (null when none is set).
    virtual HRESULT GetSourceContainer(IUnknown** container) = 0;
    // The data sources shared by every setup of this object, after building the setup if needed.
    virtual HRESULT GetDataSources(CMyUnkPtr<CDataSourceCollection>& dataSources) = 0;
    // 1 once Initialize succeeded, else 0.
    virtual std::uint32_t IsInitialized() = 0;
};
