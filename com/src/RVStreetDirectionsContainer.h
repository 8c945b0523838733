#pragma once

// RVStreetDirectionsContainer: the result of one street-directions run
// (com/IRVStreetDirectionsContainer.h), the routes in a host object array and the state of the
// directions document being written.

#include "DirectionsDocument.h"
#include "com/IRVStreetDirectionsContainer.h"
#include "com/Unknown.h"
#include "host/ObjectArray.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

namespace rovadel::com
{
class RVStreetDirectionsContainer final
    : public UnknownObject<IRVStreetDirectionsContainer, IRVStreetDirectionsContainerImpl>
{
  public:
    // Empty, with a new host object array (left without one when it cannot be made).
    RVStreetDirectionsContainer() noexcept;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    const char16_t* GetErrorSource() override;

    // IRVStreetDirectionsContainer
    HRESULT get_Count(std::int32_t* count) override;
    HRESULT get_Item(std::int32_t index, IRVStreetDirections** directions) override;
    HRESULT SaveAsXML(BSTR path) override;

    // IRVStreetDirectionsContainerImpl
    HRESULT Add(IUnknown* directions) override;
    HRESULT ForwardToInnerArray() override;
    HRESULT get_XML(BSTR* xml) override;

  private:
    ComPtr<host::IObjectArray> m_routes;
    // Set per route while a document is built; building is not reentrant for one container.
    DirectionsTimeState m_time;
};
} // namespace rovadel::com
