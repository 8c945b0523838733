/*
 * Lets the network dataset tests create elements and look attributes up by name in one call,
 * recording a failed creation or lookup as a non-fatal test failure.
 */
#pragma once

// Small helpers of the network dataset tests: elements, BSTR texts and attribute values.

#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "support/platform/BstrText.h"

#include <gtest/gtest.h>
#include <string>

namespace rovadel::host::test
{
using rovadel::test::TakeText;

using OwnedBstr = com::BstrOwner;

// The element is created under INetworkElement and then asked for T, so type has to be a kind of
// element that offers the interface T.
template <class T> ComPtr<T> NewElement(INetworkQuery* query, std::int32_t type)
{
    ComPtr<INetworkElement> element;
    EXPECT_EQ(S_OK, query->CreateNetworkElement(type, element.Put()));
    return element.template As<T>();
}

inline ComPtr<INetworkAttribute> Attribute(INetworkDataset* dataset, const char16_t* name)
{
    ComPtr<INetworkAttribute> attribute;
    OwnedBstr n(name);
    EXPECT_EQ(S_OK, dataset->get_AttributeByName(n, attribute.Put()));
    return attribute;
}

inline std::int32_t AttributeId(INetworkDataset* dataset, const char16_t* name)
{
    std::int32_t id = -1;
    Attribute(dataset, name)->get_ID(&id);
    return id;
}
} // namespace rovadel::host::test
