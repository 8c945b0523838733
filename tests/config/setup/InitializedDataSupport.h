#pragma once

// Helpers of the setup tests: new initialized-data objects, the thread's error description, and a
// setup built over a test network.

#include "DirectionsTestNetwork.h"
#include "com/ClassFactory.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace setuptest
{
inline ComPtr<IDirectionsEngineInitializedData> NewInitializedData()
{
    ComPtr<IDirectionsEngineInitializedData> data;
    EXPECT_EQ(rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                  nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()),
              S_OK);
    return data;
}

// The description of the thread's error information (taken), or nothing when there is none.
inline std::optional<std::u16string> TakeErrorDescription()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) != S_OK || !info)
        return std::nullopt;
    BSTR text = nullptr;
    info->GetDescription(&text);
    return TakeText(text);
}

inline void ClearErrorInfo() { SetErrorInfo(0, nullptr); }

// Initializes data for the network (dataset and source container) and copies the setup.
inline HRESULT CopySetup(IDirectionsEngineInitializedData& data,
                         const TestNetwork& network,
                         CMyUnkPtr<CDirSetupI>& setup)
{
    EXPECT_EQ(data.Initialize(network.Dataset()), S_OK);
    EXPECT_EQ(data.SetSourceContainer(network.Dataset()), S_OK);
    return data.CopyDirectionsSetup(setup);
}
} // namespace setuptest
