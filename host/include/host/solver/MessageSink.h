#pragma once

// The messages a long-running call (a directions run) hands its caller besides its answer: texts
// for a person, such as a warning that a fallback was used. A collector keeps them in order for
// the caller to show afterwards. Conventions: a null out pointer gives E_POINTER; methods never
// throw.

#include "host/SolverIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IMessageSink : IUnknown
{
    ROVADEL_INTERFACE(IMessageSink, ids::kIidMessageSink);

    // A warning: the call goes on. The text stays the caller's; the sink keeps a copy.
    virtual HRESULT AddWarning(BSTR text) = 0;
};

// The warnings a collector was handed, in order.
struct IMessageList : IUnknown
{
    ROVADEL_INTERFACE(IMessageList, ids::kIidMessageList);

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // A copy of message index; E_INVALIDARG outside the list.
    virtual HRESULT get_Message(std::int32_t index, BSTR* text) = 0;
};

// A new, empty collector: it answers IMessageSink and IMessageList.
HRESULT CreateMessageCollector(IMessageSink** sink);
} // namespace rovadel::host
