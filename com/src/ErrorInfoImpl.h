#pragma once

// ErrorInfoImpl: the ISupportErrorInfo tear-off of an object that reports errors.

#include "TearOff.h"
#include "platform/com/ErrorInfo.h"

namespace rovadel::com
{
class ErrorInfoImpl final : public detail::TearOff<ISupportErrorInfo>
{
  public:
    using TearOff::TearOff;

    // Every interface of the owner sets error information: S_OK for any IID.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
};
} // namespace rovadel::com
