/*
 * Holds the objects in a vector of ComPtr, with one cursor that all users of the set share.
 */
#pragma once

// The host's set of objects (host/geodatabase/Set.h).

#include "host/ComObject.h"
#include "host/geodatabase/Set.h"
#include "platform/com/ComPtr.h"

#include <cstddef>
#include <vector>

namespace rovadel::host::gdb
{
class Set final : public ComObject<ISet>
{
  public:
    HRESULT Add(IUnknown* object) override;
    HRESULT Next(IUnknown** object) override;
    HRESULT Reset() override;
    HRESULT get_Count(std::int32_t* count) override;

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_Set; }

  private:
    std::vector<ComPtr<IUnknown>> m_elements;
    // The place of the object Next gives out; equal to the vector's size at the end.
    std::size_t m_position = 0;
};
} // namespace rovadel::host::gdb
