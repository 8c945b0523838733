#pragma once

// ForwardingNetworkDataset: a network dataset in front of another that passes every request on;
// a test derives from it and overrides the requests it wants to answer otherwise. A dataset that
// also answers further interfaces derives from ForwardingNetworkDatasetOf<Those...>.
//
//   class NoDirections final : public rovadel::test::ForwardingNetworkDataset
//   {
//       using ForwardingNetworkDatasetOf::ForwardingNetworkDatasetOf;
//       HRESULT get_Directions(INetworkDirections** d) override { *d = nullptr; return S_OK; }
//   };

#include "host/ComObject.h"
#include "host/network/NetworkDataset.h"
#include "platform/com/ComPtr.h"

namespace rovadel::test
{
template <class... Extra>
class ForwardingNetworkDatasetOf : public host::ComObject<host::INetworkDataset, Extra...>
{
  public:
    explicit ForwardingNetworkDatasetOf(host::INetworkDataset* inner) : m_inner(inner) {}

    HRESULT get_Name(BSTR* name) override { return m_inner->get_Name(name); }
    HRESULT get_AttributeCount(std::int32_t* count) override
    {
        return m_inner->get_AttributeCount(count);
    }
    HRESULT get_Attribute(std::int32_t index, host::INetworkAttribute** attribute) override
    {
        return m_inner->get_Attribute(index, attribute);
    }
    HRESULT get_AttributeByName(BSTR name, host::INetworkAttribute** attribute) override
    {
        return m_inner->get_AttributeByName(name, attribute);
    }
    HRESULT get_SourceCount(std::int32_t* count) override
    {
        return m_inner->get_SourceCount(count);
    }
    HRESULT get_Source(std::int32_t index, host::INetworkSource** source) override
    {
        return m_inner->get_Source(index, source);
    }
    HRESULT get_SourceByName(BSTR name, host::INetworkSource** source) override
    {
        return m_inner->get_SourceByName(name, source);
    }
    HRESULT get_SourceByID(std::int32_t id, host::INetworkSource** source) override
    {
        return m_inner->get_SourceByID(id, source);
    }
    HRESULT get_Directions(host::INetworkDirections** directions) override
    {
        return m_inner->get_Directions(directions);
    }
    HRESULT get_TimeZoneAttributeName(BSTR* name) override
    {
        return m_inner->get_TimeZoneAttributeName(name);
    }
    HRESULT get_SupportsTurns(VARIANT_BOOL* supports) override
    {
        return m_inner->get_SupportsTurns(supports);
    }

  protected:
    ComPtr<host::INetworkDataset> m_inner;
};

using ForwardingNetworkDataset = ForwardingNetworkDatasetOf<>;
} // namespace rovadel::test
