/*
 * Answers every query alike, so the IID parameter stays unnamed.
 */
#include "ErrorInfoImpl.h"

namespace rovadel::com
{
HRESULT ErrorInfoImpl::InterfaceSupportsErrorInfo(REFIID) { return S_OK; }
} // namespace rovadel::com
