#pragma once

// RVCompactStreetDirectionsContainer: the result of one compact directions run, a list of
// RVCompactStreetDirections in the order they were added (com/IRVCompactStreetDirections.h). It
// does not persist.

#include "com/IRVCompactStreetDirections.h"
#include "com/Unknown.h"
#include "host/ObjectArray.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

namespace rovadel::com
{
class RVCompactStreetDirectionsContainer final
    : public UnknownObject<IRVCompactStreetDirectionsContainer,
                           IRVCompactStreetDirectionsContainerImpl>
{
  public:
    // Empty, with a new host object array as its list (left without when it cannot be made).
    RVCompactStreetDirectionsContainer() noexcept;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    // IRVCompactStreetDirectionsContainer
    HRESULT get_Count(std::int32_t* count) override;
    HRESULT get_Item(std::int32_t index, IRVCompactStreetDirections** directions) override;

    // IRVCompactStreetDirectionsContainerImpl
    HRESULT Add(IUnknown* directions) override;
    HRESULT ForwardToInnerArray() override;

  private:
    ComPtr<host::IObjectArray> m_routes;
};
} // namespace rovadel::com
