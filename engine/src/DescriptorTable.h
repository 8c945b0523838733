#pragma once

// The rows from which the output tables' schemas make their plain field descriptors.

#include "engine/RVDirectionClassField.h"

#include <cstdint>
#include <memory>

namespace rovadel::engine::detail
{
struct DescriptorRow
{
    std::int32_t type;
    const char16_t* name;
    const char16_t* alias;
    std::int32_t length; // 0: the host's default
};

inline std::unique_ptr<RVDirectionClassField> MakeDescriptor(const DescriptorRow& row,
                                                             bool included = true)
{
    return std::make_unique<RVDirectionClassField>(row.type, row.name, row.alias, row.length,
                                                   included);
}
} // namespace rovadel::engine::detail
