#pragma once

// SAgentCoreValues: the settings and solve state of the agent core that the route input reads and
// writes: the directions time and length attributes, whether times are shown, whether the solver
// uses time windows, the map from traversal-result sources to network sources, and the pending
// string-table message with the failure it goes with.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "platform/com/HResult.h"

#include <cstdint>

// One entry of the source map: a traversal-result source, the network source it stands for and
// that source's element kind.
struct SSourceIdMapItem
{
    std::int32_t traversalSourceId = -1;
    std::int32_t networkSourceId = -1;
    std::int32_t elementKind = 0;
};

struct SAgentCoreValues
{
    CMyString TimeAttributeName;
    CMyString LengthAttributeName;
    bool DisplayTime = true;
    bool HasLengthAttribute = true;
    bool UseTimeWindows = false;
    CMyArray<SSourceIdMapItem> SourceIdMap;
    std::int32_t PendingError = 0;
    std::uint16_t PendingMessage = 0;
    // The failure the pending message goes with, when the step that recorded it goes on instead
    // of answering it (S_OK when the caller's own answer is reported).
    HRESULT PendingResult = S_OK;

    // Records string-table message id (103 to 125) as the pending error (for the caller's own
    // answer).
    void RecordMessage(std::uint32_t id) noexcept
    {
        PendingError = 1;
        PendingMessage = static_cast<std::uint16_t>(id);
        PendingResult = S_OK;
    }
    // Records message id with the failure hr it reports.
    void RecordFailure(HRESULT hr, std::uint32_t id) noexcept
    {
        RecordMessage(id);
        PendingResult = hr;
    }
};
