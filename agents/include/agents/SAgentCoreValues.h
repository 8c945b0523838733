#pragma once

// SAgentCoreValues: the settings and solve state of the agent core that the route input reads and
// writes: the directions time and length attributes, whether times are shown, whether the solver
// uses time windows, the map from traversal-result sources to network sources, and the pending
// string-table message.

#include "core/CMyArray.h"
#include "core/CMyString.h"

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

    // Records string-table message id as the pending error.
    void RecordMessage(std::uint16_t id) noexcept
    {
        PendingError = 1;
        PendingMessage = id;
    }
};
