#pragma once

// The objects that describe a network: attributes and their parameters, sources, and the
// directions settings of the dataset and of each source. Each holds the network's loaded state
// and answers from the part of it that it stands for.

#include "host/ComObject.h"
#include "host/DirectionsSettings.h"
#include "host/network/NetworkDataset.h"
#include "network/NetworkData.h"
#include "platform/com/OutParams.h"

#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::host::network
{
using com::PutText;

ComPtr<INetworkAttribute> MakeAttribute(const NetworkDataPtr& data, const AttributeDescription& a);
ComPtr<INetworkSource> MakeSource(const NetworkDataPtr& data, const SourceDescription& s);
ComPtr<INetworkDirections> MakeDirections(const NetworkDataPtr& data);
} // namespace rovadel::host::network
